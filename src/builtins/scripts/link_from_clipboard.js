// Link from clipboard: the selection (or "link") becomes the label of a
// Markdown link to the URL on the pasteboard; without a URL there, the link's
// target stays empty.
const link = app.getClipboard().trim();
const selected = editor.getSelectedText();
const label = selected !== "" ? selected : "link";
editor.setSelectedText(/^\w+:\/\//.test(link) ? "[" + label + "](" + link + ")" : "[" + label + "]()");
