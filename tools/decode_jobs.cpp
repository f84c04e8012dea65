#include "decode_jobs.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "decode_input.h"

namespace {

constexpr size_t READ_SIZE = 1 << 20;
// A plain file is shared out in pieces of this much input, whose output
// (up to six times as much, as JSON lines) fits the blocks a part may hold
// before its worker waits for the writer; a compressed file is one part.
constexpr uint64_t PIECE_BYTES = 1 << 18;
constexpr size_t MAX_BLOCKS = 32;
// Most parts agree with the true state within a packet or two, so the
// first packets each get a checkpoint; then packets 64, 128, 256 ... (the
// week number of a stream may come only once a minute), and one after
// every output block handed on, so the writer can always free blocks it
// will not use.
constexpr uint64_t EARLY_CHECKPOINTS = 32;

double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct BLOCK {
    std::vector<char> data;
    size_t len;
    uint64_t at; // output position of data[0] within the part
};

struct CHECKPOINT {
    DECODER_SYNC sync;
    std::unique_ptr<DECODE_STATS> segment; // --stats: counts since the checkpoint before
};

// A piece of an input decoded on its own by a worker, handed to the writer.
struct PART {
    std::string name;
    uint64_t from = 0, len = UINT64_MAX; // bytes of the input
    uint64_t base = 0;                   // input offset the worker numbers from
    std::mutex m;
    std::condition_variable cv;
    std::deque<BLOCK> blocks;
    std::deque<CHECKPOINT> checkpoints;
    bool done = false, cancel = false;
    bool waiting = false;         // the worker waits for room for a block
    std::unique_ptr<DECODER> end; // the worker's decoder at the end of the input
    std::string error;
    double work_s = 0;
};

// A piece of an input read in order and fed to a decoder up to a given
// offset within it.
struct FEEDER {
    uint64_t from = 0, size = UINT64_MAX; // the piece of the input
    DECODE_INPUT in;
    bool opened = false, at_end = false;
    std::vector<uint8_t> buf;
    size_t at = 0, len = 0;
    uint64_t fed = 0, read = 0;
    std::string error;
};

void feed_until(FEEDER& f, const std::string& name, DECODER& d, uint64_t target) {
    if (!f.opened) {
        f.opened = true;
        f.buf.resize(READ_SIZE);
        if (!input_open(f.in, name, f.error) || (f.from && !input_seek(f.in, f.from, f.error)))
            f.at_end = true;
    }
    target = std::min(target, f.size);
    while (f.fed < target && !f.at_end) {
        if (f.at == f.len) {
            // Reads grow from 4 KiB: the writer mostly needs only the first
            // packets of a piece.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(
                {f.buf.size(), f.size - f.read, std::max<uint64_t>(4096, f.read)}));
            const ssize_t n = want ? input_read(f.in, f.buf.data(), want, f.error) : 0;
            if (n <= 0) {
                f.at_end = true;
                break;
            }
            f.at = 0;
            f.len = static_cast<size_t>(n);
            f.read += f.len;
        }
        const size_t k = static_cast<size_t>(std::min<uint64_t>(f.len - f.at, target - f.fed));
        decoder_feed(d, f.buf.data() + f.at, k);
        f.at += k;
        f.fed += k;
    }
    if (f.fed == f.size) f.at_end = true;
}

FEEDER feeder_of(const PART& p) {
    FEEDER f;
    f.from = p.from;
    f.size = p.len;
    return f;
}

void decode_part(PART& p, const DECODE_OPTIONS& opt) {
    const double t0 = now_s();
    auto d = std::make_unique<DECODER>();
    decoder_init(*d, opt, nullptr, false);
    decoder_shift(*d, static_cast<int64_t>(p.base));
    uint64_t packets = 0, last_flushed = 0;
    auto record = [&](DECODER& dd) {
        CHECKPOINT c{decoder_sync(dd), nullptr};
        if (opt.stats) {
            c.segment = std::make_unique<DECODE_STATS>(dd.stats);
            dd.stats = DECODE_STATS{};
        }
        last_flushed = dd.out_flushed;
        {
            std::lock_guard<std::mutex> lk(p.m);
            p.checkpoints.push_back(std::move(c));
        }
        p.cv.notify_all();
    };
    record(*d);
    d->after_packet = [&](DECODER& dd) {
        ++packets;
        if (packets <= EARLY_CHECKPOINTS || (packets & (packets - 1)) == 0 ||
            dd.out_flushed != last_flushed)
            record(dd);
    };
    DECODER* dp = d.get();
    d->sink = [&p, dp](std::vector<char>& data, size_t n) {
        BLOCK b{{}, n, dp->out_flushed - n};
        b.data.swap(data);
        {
            std::unique_lock<std::mutex> lk(p.m);
            if (p.blocks.size() >= MAX_BLOCKS && !p.cancel) {
                p.waiting = true;
                p.cv.notify_all();
                p.cv.wait(lk, [&] { return p.blocks.size() < MAX_BLOCKS || p.cancel; });
                p.waiting = false;
            }
            if (!p.cancel) p.blocks.push_back(std::move(b));
        }
        p.cv.notify_all();
    };

    FEEDER f = feeder_of(p);
    for (;;) {
        feed_until(f, p.name, *d, f.fed + READ_SIZE);
        if (f.at_end) break;
        std::lock_guard<std::mutex> lk(p.m);
        if (p.cancel) break;
    }
    input_close(f.in);
    decoder_flush(*d);
    d->sink = nullptr;
    d->after_packet = nullptr;
    {
        std::lock_guard<std::mutex> lk(p.m);
        p.end = std::move(d);
        p.error = f.error;
        p.done = true;
        p.work_s = now_s() - t0;
    }
    p.cv.notify_all();
}

void write_block(DECODER& t, const BLOCK& b, uint64_t from) {
    if (b.at + b.len <= from) return;
    const size_t skip = from > b.at ? static_cast<size_t>(from - b.at) : 0;
    const size_t n = b.len - skip;
    if (!t.write_failed && std::fwrite(b.data.data() + skip, 1, n, t.out) != n)
        t.write_failed = true;
}

// Joins part p to the stream decoded so far in t: from the first
// checkpoint where t, fed the part's start itself, agrees with the worker,
// the worker's output and end state are taken. Returns the time spent
// decoding here.
double join_part(std::unique_ptr<DECODER>& t, PART& p, bool can_splice) {
    const int64_t shift = static_cast<int64_t>(t->offset) - static_cast<int64_t>(p.base);
    FEEDER f = feeder_of(p);
    double work = 0;
    std::unique_lock<std::mutex> lk(p.m);
    for (;;) {
        p.cv.wait(lk, [&] { return !p.checkpoints.empty() || p.done || p.waiting; });
        if (can_splice && !p.checkpoints.empty()) {
            CHECKPOINT c = std::move(p.checkpoints.front());
            p.checkpoints.pop_front();
            lk.unlock();
            const uint64_t local = c.sync.offset - p.base;
            const double t0 = now_s();
            feed_until(f, p.name, *t, local);
            work += now_s() - t0;
            if (f.fed == local && decoder_agrees(*t, c.sync, shift)) {
                decoder_flush(*t);
                auto merged = std::make_unique<DECODE_STATS>(t->stats);
                lk.lock();
                for (;;) {
                    p.cv.wait(lk, [&] { return !p.blocks.empty() || p.done; });
                    for (; !p.checkpoints.empty(); p.checkpoints.pop_front())
                        if (p.checkpoints.front().segment)
                            stats_add(*merged, *p.checkpoints.front().segment);
                    if (p.blocks.empty() && p.done) break;
                    BLOCK b = std::move(p.blocks.front());
                    p.blocks.pop_front();
                    lk.unlock();
                    p.cv.notify_all();
                    write_block(*t, b, c.sync.out_pos);
                    lk.lock();
                }
                std::unique_ptr<DECODER> e = std::move(p.end);
                lk.unlock();
                stats_add(*merged, e->stats);
                e->stats = *merged;
                decoder_shift(*e, shift);
                e->out = t->out;
                e->write_failed = t->write_failed;
                t = std::move(e);
                input_close(f.in);
                return work;
            }
            lk.lock();
            while (!p.blocks.empty() &&
                   p.blocks.front().at + p.blocks.front().len <= c.sync.out_pos)
                p.blocks.pop_front();
            lk.unlock();
            p.cv.notify_all();
            lk.lock();
            continue;
        }
        // Nothing left to try: this part is decoded here, whole.
        p.cancel = true;
        p.blocks.clear();
        p.checkpoints.clear();
        lk.unlock();
        p.cv.notify_all();
        const double t0 = now_s();
        feed_until(f, p.name, *t, UINT64_MAX);
        work += now_s() - t0;
        input_close(f.in);
        lk.lock();
        p.cv.wait(lk, [&] { return p.done; });
        p.error = f.error;
        return work;
    }
}

// Sizes of the inputs as streams; a compressed one is decompressed once to
// count it when the format tells input offsets, else it is not needed.
std::vector<uint64_t> stream_sizes(const std::vector<std::string>& files, unsigned jobs,
                                   bool compressed_too) {
    std::vector<uint64_t> size(files.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<uint8_t> buf(READ_SIZE);
        for (size_t i; (i = next++) < files.size();) {
            if (input_codec_of(files[i]) == INPUT_CODEC::plain) {
                struct stat st;
                if (stat(files[i].c_str(), &st) == 0) size[i] = static_cast<uint64_t>(st.st_size);
                continue;
            }
            if (!compressed_too) continue;
            DECODE_INPUT in;
            std::string err;
            if (input_open(in, files[i], err))
                for (ssize_t n; (n = input_read(in, buf.data(), buf.size(), err)) > 0;)
                    size[i] += static_cast<uint64_t>(n);
            input_close(in);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < jobs; ++j)
        pool.emplace_back(work);
    for (std::thread& th : pool)
        th.join();
    return size;
}

} // namespace

int decode_files(const DECODE_OPTIONS& opt, const std::vector<std::string>& files,
                 const DECODE_RUN& run, FILE* out, std::vector<std::string>& errors) {
    const double t0 = now_s();
    auto t = std::make_unique<DECODER>();
    decoder_init(*t, opt, out);
    int rc = 0;
    double work = 0;
    unsigned jobs = run.jobs;
    // A piece of a pipe cannot be read a second time.
    bool all_regular = true;
    for (const std::string& f : files)
        all_regular = all_regular && input_is_regular(f);
    if (!all_regular) jobs = 1;

    if (jobs <= 1) {
        for (const std::string& name : files) {
            FEEDER f;
            feed_until(f, name, *t, UINT64_MAX);
            input_close(f.in);
            if (!f.error.empty()) {
                errors.push_back(f.error);
                rc = 1;
            }
        }
        work = now_s() - t0;
    } else {
        const bool offsets_shown =
            !opt.stats && (opt.format == DECODE_FORMAT::jsonl || opt.format == DECODE_FORMAT::csv);
        std::vector<std::unique_ptr<PART>> parts;
        const std::vector<uint64_t> sizes = stream_sizes(files, jobs, offsets_shown);
        uint64_t base = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            const bool plain = input_codec_of(files[i]) == INPUT_CODEC::plain;
            for (uint64_t from = 0; from == 0 || (plain && from < sizes[i]); from += PIECE_BYTES) {
                auto p = std::make_unique<PART>();
                p->name = files[i];
                p->from = from;
                p->len = plain ? std::min(PIECE_BYTES, sizes[i] - from) : UINT64_MAX;
                p->base = offsets_shown ? base + from : 0;
                parts.push_back(std::move(p));
            }
            base += sizes[i];
        }
        // Workers take the pieces in order, at most twice as many as there
        // are workers ahead of the writer, so memory stays bounded.
        std::mutex sched_m;
        std::condition_variable sched_cv;
        size_t written = 0, next = 0;
        auto worker = [&] {
            for (;;) {
                size_t i;
                {
                    std::unique_lock<std::mutex> lk(sched_m);
                    sched_cv.wait(
                        lk, [&] { return next >= parts.size() || next < written + 2 * jobs; });
                    if (next >= parts.size()) return;
                    i = next++;
                }
                decode_part(*parts[i], opt);
            }
        };
        std::vector<std::thread> pool;
        for (unsigned j = 0; j < jobs; ++j)
            pool.emplace_back(worker);
        for (size_t i = 0; i < parts.size(); ++i) {
            PART& p = *parts[i];
            const bool can_splice = !offsets_shown || t->offset == p.base;
            work += join_part(t, p, can_splice) + p.work_s;
            if (!p.error.empty()) {
                errors.push_back(p.error);
                rc = 1;
            }
            parts[i].reset();
            {
                std::lock_guard<std::mutex> lk(sched_m);
                written = i + 1;
            }
            sched_cv.notify_all();
        }
        for (std::thread& th : pool)
            th.join();
    }
    if (run.timed) {
        t->wall_seconds = std::max(now_s() - t0, 1e-9);
        t->work_seconds = work;
        t->jobs = jobs;
    }
    if (decoder_finish(*t) != 0) return -1;
    return rc;
}
