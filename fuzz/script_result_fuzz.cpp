// Reads arbitrary bytes back as a script's final result (the JSON text of
// the draft and the editor state) into a run's context, as run_script does
// after every script: positions in UTF-16 units against a text with
// characters outside the Basic Multilingual Plane, drafts with any members.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/draft_json.hpp"
#include "template/template.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    quillery::Draft draft;
    draft.uuid = "0A1B2C3D-0000-4000-8000-000000000001";
    draft.content = "😀 title\nbody 𝄞 text";
    draft.tags = {"a::x", "b"};
    quillery::TemplateContext ctx = quillery::new_template_context(draft);
    ctx.selection_start = size % 9;
    ctx.selection_length = size % 4;
    quillery::apply_script_result(input, ctx);
    const std::string& text = ctx.draft.content;
    // Whatever came back, converting the selection again stays within the text.
    const std::size_t units = quillery::chars_to_utf16(text, ctx.selection_start);
    if (quillery::utf16_to_chars(text, units) > ctx.selection_start) __builtin_trap();
    (void)quillery::draft_to_script_json(ctx.draft).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
