// New draft from selection: the selected text moves into a draft of its own.
const selected = editor.getSelectedText();
if (selected === "") {
    context.fail("Select some text first");
    return;
}
const moved = Draft.create();
moved.content = selected;
moved.update();
editor.setSelectedText("");
app.displaySuccessMessage("New draft: " + moved.title);
