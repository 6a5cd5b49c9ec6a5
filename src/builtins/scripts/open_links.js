// Open links: every URL in the draft, in order.
const urls = draft.urls;
if (urls.length === 0) {
    context.fail("No links in this draft");
    return;
}
for (const url of urls) app.openURL(url);
