#include "run/run_sequence.hpp"

#include <new>
#include <optional>
#include <string>

#include "generate/point_writer.hpp"
#include "run/kept_inputs.hpp"
#include "run/run_notes.hpp"
#include "run/stop_messages.hpp"
#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/freeread.hpp"
#include "textrec/layout.hpp"
#include "textrec/line_reader.hpp"
#include "textrec/line_writer.hpp"
#include "textrec/names.hpp"
#include "textrec/pause.hpp"

namespace run {

namespace {

using textrec::freewrite;

// Reads a path line until it names an existing file.
void ask_existing_file(textrec::Console& console, textrec::FixedText<200>& path) {
    for (;;) {
        textrec::readline(console.in, path);
        if (textrec::fileexists(path.view())) return;
        freewrite(console.out, "Cannot find the file, input again");
    }
}

// The atom count, with a note on where it was looked for when it cannot be read.
std::int32_t read_atom_count(textrec::LineReader& scan) {
    scanout::AtomCountLine line;
    try {
        return scanout::read_atom_count(scan, &line);
    } catch (const textrec::IoFailure&) {
        note_unread_atom_count(line, scan.name());
        throw;
    }
}

void write_mode_explanation(textrec::LineWriter& out, std::int32_t isel) {
    switch (isel) {
        case 1:
            textrec::writeline(out, {textrec::text(" If you input e.g. c:\\kiv, then after you run all generated "
                                                   "Gaussian input files, c:\\kiv0001.wfn, c:\\kiv0002.wfn... will "
                                                   "be yielded")});
            break;
        case 2:
            textrec::writeline(out, {textrec::text(" If you input e.g. c:\\kiv, then after you run all generated "
                                                   "Gaussian input files, c:\\kiv0001.chk, c:\\kiv0002.chk... will "
                                                   "be yielded")});
            break;
        case 3:
            textrec::writeline(out, {textrec::text(" If you input e.g. c:\\kiv, then after you run all generated "
                                                   "Gaussian input files,c:\\kiv0001.wfn, c:\\kiv0002.wfn... and "
                                                   "c:\\kiv0001.chk, c:\\kiv0002.chk... will be yielded")});
            break;
        default: break;
    }
}

}  // namespace

void run_sequence(textrec::Console& console, RunState& state) {
    freewrite(console.out, "Parvolite v1.0: Generating wfn/chk file for each point of Gaussian09 SCAN task");
    freewrite(console.out, "Written by the Parvolite developers, released 2026-12-22");
    freewrite(console.out, "Questions and bug reports: the Parvolite issue tracker");
    freewrite(console.out);

    freewrite(console.out, "Input the path of output file of Gaussian SCAN task, e.g. c:\\miku.out");
    ask_existing_file(console, state.SCANOUTFILE);
    freewrite(console.out);

    freewrite(console.out, "Input the path of Gaussian input file of standard single point task");
    freewrite(console.out, "e.g. c:\\Love_live\\niconiconi.gjf");
    ask_existing_file(console, state.STDINPUTFILE);

    // The template stays open, unread, until the generation has locked it.
    textrec::LineReader template_file =
        textrec::LineReader::openold(state.STDINPUTFILE.view(), template_::template_unit);
    state.table = template_::analyse_template(template_file);
    const std::string template_name = template_file.name();
    if (!state.table.has_geometry_section())
        throw textrec::ExitWith{textrec::exit_status::refused, no_geometry_refusal(template_name)};
    note_template(state.table, template_name);
    freewrite(console.out);

    freewrite(console.out, "1: Generate .wfn   2: Generate .chk   3: Generate both .wfn and .chk");
    textrec::freeread(console.in, {textrec::into(state.ISEL)});
    note_checkpoint_line(state.table, template_name, state.ISEL);

    freewrite(console.out, "Input the path of the files to be generated");
    write_mode_explanation(console.out, state.ISEL);
    textrec::readline(console.in, state.NEWWFNFILE);

    textrec::LineReader scan = textrec::LineReader::openold(state.SCANOUTFILE.view(), scanout::scan_unit);
    state.NATM = read_atom_count(scan);

    {
        // The inputs are kept from being overwritten, and the template locked,
        // for the generation only.
        const KeptInputs kept(scan, std::move(template_file));
        const generate::GenerationInput input{state.STDINPUTFILE.view(), state.ISEL, state.NEWWFNFILE.view(),
                                              &state.table, kept.files()};
        // An interrupt stops the loop between two steps (see generate_points).
        const platform::InterruptGuard interrupts;
        state.IPOINT = generate::generate_points(scan, console.out, input, state.NATM);
    }

    if (state.IPOINT == 0) note_no_tables(scan);
    textrec::closefile(scan);
    freewrite(console.out);
    textrec::writeline(console.out, {textrec::text(" All Gaussian input files have been generated current folder, run "
                                                   "them by Gaussian then you will obtain corresponding .wfn/.chk "
                                                   "files")});
    textrec::pauserun(console);
}

namespace {

// Standard output goes out before a diagnostic; a failure there is the one
// being reported already, or comes too late to report.
void flush_quietly(textrec::LineWriter& out) {
    try {
        out.flush();
    } catch (const textrec::IoFailure&) {
    }
}

}  // namespace

int run_program() {
    platform::prepare_process();
    textrec::Console console;
    RunState state;
    textrec::ExitWith end{textrec::exit_status::success, {}};
    std::optional<textrec::UnfinishedFile> incomplete;
    try {
        run_sequence(console, state);
        console.out.flush();
        return textrec::exit_status::success;
    } catch (const textrec::IoFailure& failure) {
        end = {failure.number(), failure.what()};
        incomplete = failure.unfinished();
    } catch (const textrec::SameAsKeptFile& met) {
        end = {textrec::exit_status::refused, same_file_refusal(met)};
    } catch (const generate::Interrupted& stop) {
        end = {textrec::exit_status::interrupted(stop.signal), interruption_message(stop)};
    } catch (const generate::OutOfMemory& stop) {
        end = {textrec::exit_status::refused, out_of_memory_message(stop.unfinished)};
    } catch (const textrec::ExitWith& exit) {
        end = exit;
    } catch (const std::bad_alloc&) {
        end = {textrec::exit_status::refused, out_of_memory_message(std::nullopt)};
    }
    flush_quietly(console.out);
    if (!end.message.empty()) textrec::write_diagnostic(end.message);
    if (incomplete) note_incomplete_file(*incomplete);
    return end.status;
}

}  // namespace run
