// Word count of the selection, or of the whole draft when nothing is selected.
const selected = editor.getSelectedText();
const text = selected !== "" ? selected : draft.content;
const words = (text.match(/\S+/g) || []).length;
const lines = text.split("\n").length;
const minutes = Math.max(1, Math.round(words / 230));
app.displayInfoMessage(words + " words · " + text.length + " characters · " + lines + " lines · " + minutes + " min read");
