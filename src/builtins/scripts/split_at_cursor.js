// Split at cursor: everything from the cursor on becomes a new draft with this
// draft's tags; this draft keeps what comes before, without trailing white space.
const text = editor.getText();
const start = editor.getSelectedRange()[0];
const rest = text.slice(start).replace(/^[\r\n]+/, "");
if (rest === "") {
    context.cancel("Nothing after the cursor");
    return;
}
const part = Draft.create();
part.content = rest;
part.tags = draft.tags.slice();
part.update();
editor.setText(text.slice(0, start).trimEnd());
app.displaySuccessMessage("Split into a new draft");
