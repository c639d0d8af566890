#include "run/run_sequence.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "generate/point_writer.hpp"
#include "run/kept_inputs.hpp"
#include "run/point_files_lock.hpp"
#include "run/run_notes.hpp"
#include "run/stop_messages.hpp"
#include "scanout/scan_reader.hpp"
#include "scanout/scan_survey.hpp"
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
void ask_existing_file(textrec::Console& console, generate::PathField& path) {
    for (;;) {
        textrec::readline(console.in, path);
        if (textrec::fileexists(path.view())) return;
        freewrite(console.out, "Cannot find the file, input again");
    }
}

// The tables a scan output holds, or nothing when it cannot be read again:
// the notes that need them are a courtesy.
std::optional<scanout::ScanSurvey> survey(textrec::LineReader& scan) {
    try {
        return scanout::survey_scan_output(scan);
    } catch (const textrec::IoFailure&) {
        return std::nullopt;
    }
}

// The atom count, and the charge line up to it, with notes on where the count
// was read from when it writes no geometry, and on where it was looked for
// and what tables the output holds when it cannot be read.
std::int32_t read_atom_count(textrec::LineReader& scan, scanout::ChargeLine& charge) {
    scanout::AtomCountLine line;
    std::int32_t NATM = 0;
    try {
        NATM = scanout::read_atom_count(scan, &line, &charge);
    } catch (const textrec::IoFailure&) {
        note_unread_atom_count(line, scan.name());
        if (const auto tables = survey(scan)) note_tables_without_atom_count(*tables, scan.name());
        throw;
    }
    note_empty_geometry(line, NATM, scan.name());
    return NATM;
}

// Reads the mode; an answer that is not a number gets a note, quoting it,
// before its diagnostic.
void read_mode(textrec::LineReader& in, std::int32_t& ISEL) {
    try {
        textrec::freeread(in, {textrec::into(ISEL)});
    } catch (const textrec::IoFailure& failure) {
        if (failure.number() != textrec::diag::syntax_error) throw;
        std::string answer;
        try {
            in.stepback();
            const textrec::Line line = in.next_line();
            if (line.kind == textrec::LineKind::text) {
                const std::string_view text = textrec::trimmed(line.text);
                answer = text.substr(std::min(text.find_first_not_of(' '), text.size()));
            }
        } catch (const textrec::IoFailure&) {
        }
        if (!answer.empty()) note_mode_not_a_number(answer);
        throw;
    }
}

// What the run tells of the first point: the notes written before it is
// announced, and, once its file is written, atoms that are not the template's.
class FirstPointNotes final : public generate::FirstPointWatch {
public:
    FirstPointNotes(const template_::TemplateTable& table, std::string_view template_name, std::string_view scan_name)
        : table_(table), template_name_(template_name), scan_name_(scan_name) {}
    void announcing() override { notes_before_ = textrec::notes_written(); }
    void written(std::span<const std::int32_t> atomic_numbers) override {
        note_atoms_differ(table_, template_name_, atomic_numbers, scan_name_);
    }
    int notes_before() const { return notes_before_; }

private:
    const template_::TemplateTable& table_;
    std::string_view template_name_;
    std::string_view scan_name_;
    int notes_before_ = 0;
};

// Runs the generation loop; a point file name too long for its field gets a
// note before its diagnostic.
generate::Generated generate_with_notes(textrec::LineReader& scan, textrec::LineWriter& out,
                                        const generate::GenerationInput& input, std::int32_t NATM) {
    try {
        return generate::generate_points(scan, out, input, NATM);
    } catch (const textrec::IoFailure& failure) {
        if (failure.number() == textrec::diag::record_overflow) note_long_point_name(input.STDINPUTFILE);
        throw;
    }
}

// After the generation: a 0x1A line that kept tables from being read, or no
// table at all.
void note_generation_end(textrec::LineReader& scan, std::int32_t IPOINT) {
    const bool at_end_mark = scan.stopped_at_end_mark();
    if (!at_end_mark && IPOINT > 0) return;
    const std::optional<scanout::ScanSurvey> tables = survey(scan);
    if (at_end_mark && tables && tables->zmatrix_after_end_mark > 0) {
        note_end_mark(*tables, scan.name());
    } else if (IPOINT == 0) {
        if (tables)
            note_no_tables(*tables, scan.name());
        else
            note_no_tables(scan.name());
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

    // The template stays open until the generation ends (see KeptInputs).
    textrec::LineReader template_file =
        textrec::LineReader::openold(state.STDINPUTFILE.view(), template_::template_unit);
    state.table = template_::analyse_template(template_file);
    const std::string template_name = template_file.name();
    if (state.table.too_many_lines)
        throw textrec::ExitWith{textrec::exit_status::refused,
                                too_many_lines_refusal(template_name, template_::max_template_lines)};
    if (!state.table.has_geometry_section())
        throw textrec::ExitWith{textrec::exit_status::refused, no_geometry_refusal(template_name)};
    note_cut_lines(state.table, template_name);
    note_template_name(state.STDINPUTFILE.view());
    note_rows_carrying_more(state.table, template_name);
    note_new_optimisation(state.table, template_name);
    freewrite(console.out);

    freewrite(console.out, "1: Generate .wfn   2: Generate .chk   3: Generate both .wfn and .chk");
    read_mode(console.in, state.ISEL);
    note_unclosed_geometry(state.table, template_name, state.ISEL);
    note_checkpoint_line(state.table, template_name, state.ISEL);
    note_copied_variables(state.table, template_name, state.ISEL);
    note_marked_non_route_lines(state.table, template_name, state.ISEL);
    note_own_output_file(state.table, template_name, state.ISEL);
    note_further_job_step(state.table, template_name, state.ISEL);

    freewrite(console.out, "Input the path of the files to be generated");
    write_mode_explanation(console.out, state.ISEL);
    textrec::readline(console.in, state.NEWWFNFILE);
    note_home_prefix(state.NEWWFNFILE.view(), state.ISEL);

    textrec::LineReader scan = textrec::LineReader::openold(state.SCANOUTFILE.view(), scanout::scan_unit);
    scanout::ChargeLine scan_charge;
    state.NATM = read_atom_count(scan, scan_charge);
    note_empty_line_before_wfn_name(state.table, template_name, state.ISEL, state.NATM);
    note_charge_differs(state.table, template_name, scan_charge, scan.name());
    FirstPointNotes first_point(state.table, template_name, scan.name());

    generate::Generated generated;
    {
        // The inputs are kept from being overwritten, and the point files
        // locked, for the generation only.
        const KeptInputs kept(scan, std::move(template_file));
        PointFilesLock point_files;
        const generate::GenerationInput input{state.STDINPUTFILE.view(),
                                              state.ISEL,
                                              state.NEWWFNFILE.view(),
                                              &state.table,
                                              kept.files(),
                                              &point_files,
                                              &first_point};
        // An interrupt stops the loop between two steps (see generate_points).
        const platform::InterruptGuard interrupts;
        generated = generate_with_notes(scan, console.out, input, state.NATM);
        state.IPOINT = generated.IPOINT;
    }

    note_generation_end(scan, state.IPOINT);
    if (!generated.ended_in_unterminated_row.empty())
        note_unterminated_last_row(scan.name(), generated.ended_in_unterminated_row);
    note_converged_points(generated.converged, state.IPOINT, state.STDINPUTFILE.view());
    note_unconverged_points(generated.not_converged, state.IPOINT, state.STDINPUTFILE.view());
    note_stale_point_files(state.STDINPUTFILE.view(), state.IPOINT);
    note_point_files_folder(state.STDINPUTFILE.view(), state.IPOINT);
    note_scrolled_notes(first_point.notes_before(), state.IPOINT);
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

// The run, with every failure inside it turned into its diagnostic.
int run_with_console() {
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

// Memory kept back from the start and given up when memory runs out, so that
// there is room to throw the failure and tell it: the C++ runtime's own
// reserve for that is missing when memory was short from the very start.
// It is taken with malloc: the C++ allocation that returns null on failure
// throws inside, and so needs that room itself.
constexpr std::size_t reserve_size = std::size_t{64} << 10;
void* reserve = nullptr;

void give_up_reserve() {
    std::free(reserve);
    reserve = nullptr;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

}  // namespace

int run_program() {
    platform::prepare_process();
    reserve = std::malloc(reserve_size);
    if (reserve == nullptr) {
        textrec::write_stop_line(out_of_memory_words);
        return textrec::exit_status::refused;
    }
    std::set_new_handler(give_up_reserve);
    try {
        return run_with_console();
    } catch (const std::bad_alloc&) {
        // Before the console was set up, or while a failure was being told.
        textrec::write_stop_line(out_of_memory_words);
        return textrec::exit_status::refused;
    }
}

}  // namespace run
