#pragma once
// A reading of a scan output of the tests' own, for the notes on converged
// and given-up optimisations: which tables are the last before a line holding
// "Optimization completed" or "Optimization stopped.", and the notes the
// program writes for them.

#include <string>
#include <string_view>
#include <vector>

#include "job_fixture.hpp"
#include "support/line_model.hpp"

namespace optimisationends {

struct Reading {
    int tables = 0;
    std::vector<int> completed;  // point numbers, in order
    std::vector<int> stopped;
};

// Line by line, by the line rules of the tests' model, up to a line holding
// only 0x1A. A text counts in the first 200 characters of a line. A table is
// its label line, the four lines under it and its rows, up to the dashed
// rule that closes them; after it, the first of the two lines to come before
// the next table tells what became of it.
inline Reading read_optimisation_ends(std::string_view bytes) {
    const auto lines = testsupport::split_lines(bytes);
    Reading reading;
    bool told = true;  // before the first table there is nothing to tell
    for (std::size_t i = 0; i < lines.size() && !lines[i].end_mark; ++i) {
        const std::string head = lines[i].text.substr(0, 200);
        if (head.find("Z-Matrix orientation:") != std::string::npos) {
            ++reading.tables;
            told = false;
            for (i += 5; i < lines.size() && !lines[i].text.starts_with(" ---"); ++i) {
            }
            continue;
        }
        if (told) continue;
        const std::size_t completed = head.find("Optimization completed");
        const std::size_t stopped = head.find("Optimization stopped.");
        if (completed == std::string::npos && stopped == std::string::npos) continue;
        (completed < stopped ? reading.completed : reading.stopped).push_back(reading.tables);
        told = true;
    }
    return reading;
}

// "K of the N point files" or "all N point files".
inline std::string named_points(const std::vector<int>& points, int tables) {
    return (static_cast<int>(points.size()) == tables ? "all " : std::to_string(points.size()) + " of the ") +
           std::to_string(tables) + " point files";
}

// The point files' names as the template path was typed, without its last
// four characters.
inline std::string file_list(const std::vector<int>& points, std::string_view base) {
    std::string list;
    for (const int k : points) {
        if (!list.empty()) list += ", ";
        list.append(base).append(jobfixture::number4(k)).append(".gjf");
    }
    return list;
}

// The lines the program writes on standard error for the reading, after a
// generation that ended normally.
inline std::string notes_for(const Reading& reading, std::string_view base) {
    std::string notes;
    if (!reading.completed.empty())
        notes += "parvolite: note: Gaussian called the geometries of " +
                 named_points(reading.completed, reading.tables) +
                 " converged (\"Optimization completed\" follows their tables): " + file_list(reading.completed, base) +
                 "\n";
    if (!reading.stopped.empty())
        notes += "parvolite: note: Gaussian stopped the optimisations of " +
                 named_points(reading.stopped, reading.tables) +
                 " before they converged (\"Optimization stopped.\" follows their tables): " +
                 file_list(reading.stopped, base) + "\n";
    return notes;
}

}  // namespace optimisationends
