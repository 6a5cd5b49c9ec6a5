// Proofread with Kova: the selection, or the whole draft, corrected by Kova.
// A version of the draft is saved first, so its history keeps the original.
const selected = editor.getSelectedText();
const source = selected !== "" ? selected : draft.content;
if (!Kova.available()) {
    context.fail("Kova isn't installed");
    return;
}
draft.saveVersion();
const answer = Kova.ask("Proofread this text. Fix spelling, grammar and punctuation only; keep wording, Markdown and " +
    "line breaks. Reply with the corrected text only, no commentary.\n\n" + source);
if (answer === "" || answer.startsWith("Kova error")) {
    context.fail(answer === "" ? "No answer" : answer);
    return;
}
if (selected !== "") editor.setSelectedText(answer);
else editor.setText(answer);
