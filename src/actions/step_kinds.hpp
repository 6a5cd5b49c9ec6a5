#pragma once
// Internal to the actions module: one executor per step kind, which run_step
// picks by the step's type, and the helpers the kinds share.

#include <cstddef>
#include <string>
#include <string_view>

#include "actions/run.hpp"
#include "actions/services.hpp"
#include "records/step.hpp"

namespace quillery::detail {

// A step field rendered against the run's context.
std::string render(RunState& state, std::string_view text);
// Hands a URL or folder to the system's default handler; false when there is
// no opener or the hand-over failed.
bool open_with_system(RunState& state, std::string_view target);

// Plain kinds (plain_steps.cpp, file_step.cpp).
StepFlow execute(RunState& state, const steps::Clipboard& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::InsertText& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::CreateDraft& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::AppendToDraft& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::File& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::OpenUrl& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::Mail& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::Message& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::DefineTag& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::SetDraft& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::LoadWorkspace& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::OpenDraft& step, std::size_t depth);

// Kinds that wait, hand work outside or nest (nesting_steps.cpp).
StepFlow execute(RunState& state, const steps::Prompt& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::Script& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::Shell& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::Http& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::Kova& step, std::size_t depth);
StepFlow execute(RunState& state, const steps::IncludeAction& step, std::size_t depth);

}  // namespace quillery::detail
