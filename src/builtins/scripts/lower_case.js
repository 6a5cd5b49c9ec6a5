function convert(text) {
    return text.toLowerCase();
}
