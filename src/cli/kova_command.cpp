// register-kova.

#include "cli/command_table.hpp"
#include "cli/output.hpp"
#include "kova_register/kova_register.hpp"

namespace quillery::cli {

// Uses neither the store nor the arguments; the parameters are there to match the Handler type.
Result<void> register_kova_command(Store&, std::string_view, const Args&) {
    const auto message = TRY(register_with_kova());
    print_out(message);
    print_out("\n");
    return {};
}

}  // namespace quillery::cli
