// Remove duplicate lines: a line stays when it is blank or the first of its
// exact text.
function operation(lines) {
    const seen = new Set();
    return lines.filter((line) => {
        if (line.trim() === "") return true;
        if (seen.has(line)) return false;
        seen.add(line);
        return true;
    });
}
