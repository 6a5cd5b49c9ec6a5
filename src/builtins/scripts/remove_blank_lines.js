// Remove blank lines: lines that are empty or only white space go.
function operation(lines) {
    return lines.filter((line) => line.trim() !== "");
}
