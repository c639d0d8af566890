#include "run/run_sequence.hpp"

#include <csignal>
#include <new>
#include <string>

#include "generate/point_writer.hpp"
#include "scanout/scan_reader.hpp"
#include "textrec/failure.hpp"
#include "textrec/freeread.hpp"
#include "textrec/interrupt.hpp"
#include "textrec/layout.hpp"
#include "textrec/line_file.hpp"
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

void write_mode_explanation(textrec::LineFile& out, std::int32_t isel) {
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

    state.table = tmpl::analyse_template_file(state.STDINPUTFILE.view());
    if (!state.table.has_geometry_section()) {
        throw textrec::RunStop{1, "parvolite: the template " + textrec::resolve_name(state.STDINPUTFILE.view()) +
                                      " has no geometry section after its title (it needs a blank line after "
                                      "the route section and another after the title)"};
    }
    freewrite(console.out);

    freewrite(console.out, "1: Generate .wfn   2: Generate .chk   3: Generate both .wfn and .chk");
    textrec::freeread(console.in, {textrec::into(state.ISEL)});

    freewrite(console.out, "Input the path of the files to be generated");
    write_mode_explanation(console.out, state.ISEL);
    textrec::readline(console.in, state.NEWWFNFILE);

    textrec::LineFile scan = textrec::LineFile::openold(state.SCANOUTFILE.view(), scanout::scan_unit);
    state.NATM = scanout::read_atom_count(scan);

    const generate::GenerationInput input{state.STDINPUTFILE.view(), state.ISEL, state.NEWWFNFILE.view(), &state.table};
    {
        // SIGINT and SIGTERM stop the loop between steps, see generate_points.
        const textrec::InterruptGuard interrupts;
        state.IPOINT = generate::generate_point_files(scan, console.out, input, state.NATM);
    }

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
void flush_quietly(textrec::LineFile& out) {
    try {
        out.flush();
    } catch (const textrec::IoFailure&) {
    }
}

}  // namespace

int run_program() {
    // A closed pipe on standard output must be a write failure, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    textrec::Console console;
    RunState state;
    try {
        run_sequence(console, state);
        console.out.flush();
        return 0;
    } catch (const textrec::IoFailure& failure) {
        flush_quietly(console.out);
        textrec::write_diagnostic(failure.what());
        return failure.number();
    } catch (const textrec::RunStop& stop) {
        flush_quietly(console.out);
        textrec::write_diagnostic(stop.message);
        return stop.status;
    } catch (const textrec::RunEnd& end) {
        flush_quietly(console.out);
        return end.status;
    } catch (const std::bad_alloc&) {
        flush_quietly(console.out);
        textrec::write_diagnostic("parvolite: out of memory");
        return 1;
    }
}

}  // namespace run
