// Search web for the selection, or for the title when nothing is selected.
const selected = editor.getSelectedText();
const query = selected !== "" ? selected : draft.title;
app.openURL("https://duckduckgo.com/?q=" + encodeURIComponent(query));
