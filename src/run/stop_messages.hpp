#pragma once
// The words of every line that ends a run early in the program's own name: a
// refusal, an interruption, memory running out. Each is built from the facts
// the lower layers hand up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "generate/point_writer.hpp"
#include "textrec/failure.hpp"
#include "textrec/line_writer.hpp"

namespace run {

// A point file that is one of the inputs: it was left untouched.
std::string same_file_refusal(const textrec::SameAsKeptFile& met);
// A template without a geometry section.
std::string no_geometry_refusal(std::string_view template_name);
// A template of more than `max_lines` lines.
std::string too_many_lines_refusal(std::string_view template_name, std::int32_t max_lines);
// The first point file locked by another process: another run writing the
// same files, or any other program (a lock cannot tell).
std::string point_files_in_use_refusal(std::string_view first_point_file);
// The first point file could not be locked, for the system's `reason`.
std::string point_files_lock_refusal(std::string_view first_point_file, std::string_view reason);
// A generation stopped by a signal, and what became of its unfinished file.
std::string interruption_message(const generate::Interrupted& stop);
// How a file left in place ends: after its last whole line, or mid-line
// where it could not be cut back to it.
std::string how_it_ends(const textrec::UnfinishedFile& file);
// Memory ran out, in the generation (`unfinished`, when it was writing a file)
// or before it.
std::string out_of_memory_message(const std::optional<textrec::UnfinishedFile>& unfinished);
// The same words, for textrec::write_stop_line when there is no memory left to
// build a line with.
inline constexpr std::string_view out_of_memory_words = "out of memory";

}  // namespace run
