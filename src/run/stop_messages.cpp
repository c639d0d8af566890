/*
 * Turns the facts of a stopped run into finished text; nothing here prints or touches a file. The
 * refusals each join a shown name to fixed words and pass the result through textrec::stop_line.
 * The interruption and out-of-memory messages also take an optional unfinished file, which fate_of
 * puts into words, calling how_it_ends where the state of the file's last line matters. No state
 * is kept between calls.
 */
#include "run/stop_messages.hpp"

#include "run/file_roles.hpp"
#include "textrec/shown_text.hpp"

namespace run {

namespace {

using textrec::shown_text;

// What became of the file a stopped run was writing.
std::string fate_of(const std::optional<textrec::UnfinishedFile>& unfinished) {
    using Fate = textrec::UnfinishedFile::Fate;
    // This test must come first, since everything below dereferences the optional.
    if (!unfinished) return "no file was being written";
    const std::string file = "the incomplete file " + shown_text(unfinished->name);
    switch (unfinished->fate) {
        case Fate::removed: return file + " was removed";
        case Fate::not_regular: return file + " was not removed: not a regular file";
        case Fate::symbolic_link:
            // An empty link_target drops only the " to ..." part, so the sentence still reads
            // whole.
            return file + " was not removed: it is a symbolic link" +
                   (unfinished->link_target.empty() ? "" : " to " + shown_text(unfinished->link_target)) + "; " +
                   how_it_ends(*unfinished);
        case Fate::more_names:
            return file + " was not removed: it has " + std::to_string(unfinished->names) + " names; " +
                   how_it_ends(*unfinished);
        case Fate::name_moved:
            return file + " was not removed: its name no longer leads to it; " + how_it_ends(*unfinished);
        case Fate::not_removed:
        // These two leave the switch for the shared return below, the one wording that quotes
        // not_removed_because.
        case Fate::kept: break;
    }
    return file + " could not be removed: " + unfinished->not_removed_because + "; " + how_it_ends(*unfinished);
}

}  // namespace

// An empty not_cut_because stands for a file that ends on a whole line; any text in it is quoted
// as the reason it does not. The result is a clause without a stop_line wrapper, so that fate_of
// can append it after "; ".
std::string how_it_ends(const textrec::UnfinishedFile& file) {
    if (file.not_cut_because.empty()) return "it ends after its last whole line";
    return "it ends mid-line, as it could not be cut back to its last whole line: " + file.not_cut_because;
}

std::string same_file_refusal(const textrec::SameAsKeptFile& met) {
    return textrec::stop_line(shown_text(met.name) + " is the same file as " + met.description +
                              "; it was left untouched");
}

std::string no_geometry_refusal(std::string_view template_name) {
    return textrec::stop_line(the_template(template_name) +
                              " has no geometry section after its title (it needs a blank line after the route "
                              "section and another after the title)");
}

std::string too_many_lines_refusal(std::string_view template_name, std::int32_t max_lines) {
    return textrec::stop_line(the_template(template_name) + " has more than " + std::to_string(max_lines) +
                              " lines, more than parvolite holds; no file was written");
}

std::string point_files_in_use_refusal(std::string_view first_point_file) {
    return textrec::stop_line(shown_text(first_point_file) + " is in use by another process; no file was written");
}

std::string point_files_lock_refusal(std::string_view first_point_file, std::string_view reason) {
    return textrec::stop_line(shown_text(first_point_file) + " could not be locked: " + std::string(reason) +
                              "; no file was written");
}

// With signal 2 and no unfinished file, the text handed to stop_line is "interrupted by signal 2;
// no file was being written".
std::string interruption_message(const generate::Interrupted& stop) {
    return textrec::stop_line("interrupted by signal " + std::to_string(stop.signal) + "; " + fate_of(stop.unfinished));
}

std::string out_of_memory_message(const std::optional<textrec::UnfinishedFile>& unfinished) {
    // Returning here keeps fate_of from adding "no file was being written", which
    // interruption_message does include.
    if (!unfinished) return textrec::stop_line(out_of_memory_words);
    return textrec::stop_line(std::string(out_of_memory_words) + "; " + fate_of(unfinished));
}

}  // namespace run
