// dorvdecode: decodes recorded DORV streams (raw receive recordings, hourly
// files, re-framed report files) into text, JSON lines, CSV, GPX or counts.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "decode_jobs.h"
#include "dorvdecode.h"

namespace {

// Printed to standard output by --help, and to standard error below the message of a usage error.
const char* const usage_text =
    "usage: dorvdecode [options] [FILE ...]\n"
    "Decodes recorded DORV streams; several files are read in order as one\n"
    "stream (hourly files); no FILE or '-' reads standard input; FILE.gz and\n"
    "FILE.zst are decompressed.\n"
    "  --format text     reports as the report window shows them (default)\n"
    "  --format jsonl    one JSON object per packet and per run of text\n"
    "  --format csv --report ID\n"
    "                    one row per report of that ID (41, 0x84, 8F-20 ...)\n"
    "  --format gpx      a GPX 1.1 track of the position reports\n"
    "  --stats           counts per report, input bytes by kind, time span,\n"
    "                    throughput\n"
    "  -j N, --jobs N    decode on N threads (default: one per core), with the\n"
    "                    output of one\n"
    "  -o FILE           write to FILE instead of standard output\n"
    "  -h, --help        this text\n"
    "  --version         the version\n";

// Returns 2 for main to pass on, which keeps mistakes on the command line apart from the status 1
// of failed input or output. A null arg leaves out the colon as well.
int usage_error(const char* msg, const char* arg) {
    std::fprintf(stderr, "dorvdecode: %s%s%s\n%s", msg, arg ? ": " : "", arg ? arg : "",
                 usage_text);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    DECODE_OPTIONS opt;
    const char* out_name = nullptr;
    std::string report;
    std::vector<const char*> files;
    bool only_files = false;
    DECODE_RUN run;
    // hardware_concurrency may return 0 when the number of cores is unknown, and at least one job
    // is needed.
    run.jobs = std::max(1u, std::thread::hardware_concurrency());

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i onto it, so that the loop does
        // not read it again as an option or a file. At the end of the arguments it returns null
        // and leaves i alone.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        // A lone "-" and an empty argument count as file names. After "--" everything does, even a
        // name that begins with a dash.
        if (only_files || a == "-" || a.empty() || a[0] != '-') {
            files.push_back(argv[i]);
        } else if (a == "--") {
            only_files = true;
        } else if (a == "-h" || a == "--help") {
            std::fputs(usage_text, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("dorvdecode %s\n", DORV_VERSION);
            return 0;
        } else if (a == "--format" || a.rfind("--format=", 0) == 0) {
            // "--format=" and "--report=" are both 9 characters long, so argv[i] + 9 is the value,
            // empty when nothing follows the sign.
            const char* v = a == "--format" ? value("format") : argv[i] + 9;
            if (!v) return usage_error("--format needs a value", nullptr);
            const std::string f = v;
            if (f == "text")
                opt.format = DECODE_FORMAT::text;
            else if (f == "jsonl")
                opt.format = DECODE_FORMAT::jsonl;
            else if (f == "csv")
                opt.format = DECODE_FORMAT::csv;
            else if (f == "gpx")
                opt.format = DECODE_FORMAT::gpx;
            else
                return usage_error("unknown format", v);
        } else if (a == "--report" || a.rfind("--report=", 0) == 0) {
            const char* v = a == "--report" ? value("report") : argv[i] + 9;
            if (!v) return usage_error("--report needs an ID", nullptr);
            report = v;
            // The ID becomes the number the decoder compares with: 8F-20 gives 256 + 0x20 = 288.
            opt.csv_report = parse_report_id(report);
            if (opt.csv_report < 0) return usage_error("not a report ID", v);
        } else if (a == "-j" || a == "--jobs" || a.rfind("--jobs=", 0) == 0 ||
                   (a.rfind("-j", 0) == 0 && a.size() > 2)) {
            // The second character tells the joined forms apart: "-j4" has its number after 2
            // characters, "--jobs=4" after 7.
            const char* v = a == "-j" || a == "--jobs" ? value("jobs")
                            : a[1] == 'j'              ? argv[i] + 2
                                                       : argv[i] + 7;
            if (!v) return usage_error("--jobs needs a number", nullptr);
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            // An empty value leaves end at its terminator just as a good number does, hence the
            // test of *v. "2x" stops at the x, and a number too large for long comes back as
            // LONG_MAX, which the upper limit refuses.
            if (*v == '\0' || *end != '\0' || n < 1 || n > 1024)
                return usage_error("--jobs needs a number from 1 to 1024", v);
            run.jobs = static_cast<unsigned>(n);
        } else if (a == "--stats") {
            opt.stats = true;
        } else if (a == "-o") {
            out_name = value("output");
            if (!out_name) return usage_error("-o needs a file name", nullptr);
        } else {
            return usage_error("unknown option", argv[i]);
        }
    }
    // Tested after the loop because --report and --stats may come after --format csv; counts need
    // no report ID.
    if (opt.format == DECODE_FORMAT::csv && opt.csv_report < 0 && !opt.stats)
        return usage_error("--format csv needs --report ID", nullptr);
    if (files.empty()) files.push_back("-");

    // Every input must be readable before any output is written.
    for (const char* f : files) {
        // Standard input has no name to look up.
        if (std::strcmp(f, "-") == 0) continue;
        struct stat st;
        if (access(f, R_OK) != 0 || stat(f, &st) != 0) {
            std::fprintf(stderr, "dorvdecode: %s: %s\n", f, std::strerror(errno));
            return 1;
        }
        // A directory can pass both calls above, so no errno is set and the message is taken from
        // EISDIR.
        if (S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "dorvdecode: %s: %s\n", f, std::strerror(EISDIR));
            return 1;
        }
    }

    FILE* out = stdout;
    if (out_name) {
        // Opening the output empties it: it must not be one of the inputs.
        struct stat os;
        // A name that does not exist yet, or a device, holds no input that opening could empty.
        if (stat(out_name, &os) == 0 && S_ISREG(os.st_mode)) {
            for (const char* f : files) {
                struct stat is;
                // Device and inode are compared, not names, so ./rec.dvp, a link to the file and a
                // redirected standard input are all recognised.
                const int r = std::strcmp(f, "-") == 0 ? fstat(STDIN_FILENO, &is) : stat(f, &is);
                if (r == 0 && is.st_dev == os.st_dev && is.st_ino == os.st_ino) {
                    std::fprintf(stderr, "dorvdecode: %s: is also an input; not overwritten\n",
                                 out_name);
                    return 1;
                }
            }
        }
        // Opened only once the options and inputs have passed, so a refused run leaves an existing
        // output as it was.
        out = std::fopen(out_name, "wb");
        if (!out) {
            std::fprintf(stderr, "dorvdecode: %s: %s\n", out_name, std::strerror(errno));
            return 1;
        }
    }

    run.timed = opt.stats;
    std::vector<std::string> errors;
    int rc =
        decode_files(opt, std::vector<std::string>(files.begin(), files.end()), run, out, errors);
    for (const std::string& e : errors)
        std::fprintf(stderr, "dorvdecode: %s\n", e.c_str());
    // A negative result means that the output failed, not an input. EIO stands in when errno is 0,
    // as the message would otherwise report success.
    if (rc < 0) {
        std::fprintf(stderr, "dorvdecode: %s: %s\n", out_name ? out_name : "standard output",
                     std::strerror(errno ? errno : EIO));
        rc = 1;
    }
    // Closing writes out what stdio still buffers, so a full disk may show only here. The file is
    // closed whatever rc is, but a failure is told only if none was before.
    if (out != stdout && std::fclose(out) != 0 && rc == 0) {
        std::fprintf(stderr, "dorvdecode: %s: %s\n", out_name, std::strerror(errno));
        rc = 1;
    }
    return rc;
}
