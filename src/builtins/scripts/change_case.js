// The frame of the case changes: `convert(text)`, declared in front of this
// frame, applies to the selected text, or to the whole text when nothing is
// selected.
const selected = editor.getSelectedText();
if (selected !== "") editor.setSelectedText(convert(selected));
else editor.setText(convert(editor.getText()));
