// Renders arbitrary bytes as a template. The input is split at its first NUL
// byte: the bytes before it are the template, the bytes after it the draft's
// content. Template files come from a private data folder holding a plain
// file, a file that includes itself and one that includes itself three times.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "pasteboard/pasteboard.hpp"
#include "template/template.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "quillery-template-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) std::abort();
    const fs::path templates = fs::path(dir) / "Templates";
    fs::create_directories(templates);
    std::ofstream(templates / "plain.txt") << "Hello [[title]] %%*x*%% {{[[line|2]]}}";
    std::ofstream(templates / "self.txt") << "[[template|self.txt]]";
    std::ofstream(templates / "three.txt") << "[[template|three.txt]][[template|three.txt]][[template|three.txt]]";
    setenv("QUILLERY_DATA_DIR", dir.c_str(), 1);
    setenv("TZ", "UTC", 1);
    quillery::install_pasteboard(std::make_shared<quillery::MemoryPasteboard>(std::string("pasted")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    quillery::Draft draft;
    draft.uuid = "0A1B2C3D-0000-4000-8000-000000000001";
    draft.content = split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1));
    draft.tags = {"to do", "work"};
    draft.created_at = 1'714'748'829'250;
    draft.modified_at = -62'000'000'000'000;

    quillery::TemplateContext ctx = quillery::new_template_context(draft);
    ctx.selection_start = size % 7;
    ctx.selection_length = size % 5;
    ctx.custom_tags["answer"] = "[[title]] {{x}}";
    const std::string_view text = input.substr(0, split);
    // One rendering per input, picked by its length: a template that includes
    // a file including itself renders up to the whole file budget (1024
    // files) per rendering, each file read from disk once.
    switch (size % 3) {
        case 0: (void)quillery::expand_template(text, ctx); break;
        case 1:
            ctx.url_encode_values = true;
            (void)quillery::expand_template(text, ctx);
            break;
        default: (void)quillery::render_template_for_draft(text, draft); break;
    }
    return 0;
}
