// The screen model and the in-memory backend.
#include "conio.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <variant>

#include "conio_impl.h"

// Keeps a text screen in memory and leaves its display and its keys to a replaceable backend.
// Output goes through put_one into the cells of the current window and marks the rows it touches;
// con_flush hands the model to the backend and clears the marks. Input comes from the backend, and
// con_getch flushes first so that the user sees the screen being answered. Lines scrolled off can
// be kept in a ring that con_view_row blends with the live rows. All of this is shared file-level
// state without locking, and screen and window coordinates count from 1.
CON_SCREEN con_scr;

namespace {

std::unique_ptr<ConBackend> backend;
std::function<void()> resize_hook;
// Set while con_reset_model runs, so that the resize hook is not called before the window is set
// up.
bool in_reset = false;
int beeps = 0;

// Points at column 1 of a row. The pointer is good only until con_model_resize replaces the cells.
CON_CELL* row(int screen_y) {
    return &con_scr.cells[(screen_y - 1) * CON_WIDTH];
}

// Both columns are inclusive screen columns, and the blanks take the current attribute.
void blank(int screen_y, int from_x, int to_x) {
    CON_CELL* r = row(screen_y);
    for (int x = from_x; x <= to_x; ++x)
        r[x - 1] = CON_CELL{' ', con_scr.attr};
    con_scr.dirty[screen_y - 1] = 1;
}

// Saves a whole screen row, characters only, in a ring of CON_HISTORY_LINES. Once the ring is
// full, with hist_first at 5, the new line overwrites slot 5 and hist_first moves to 6.
void remember(int screen_y) {
    CON_SCREEN& s = con_scr;
    // The ring is allocated when the first line is saved.
    if (s.history.empty())
        s.history.assign(static_cast<size_t>(CON_HISTORY_LINES) * CON_WIDTH, ' ');
    int at;
    if (s.hist_count < CON_HISTORY_LINES) {
        at = (s.hist_first + s.hist_count++) % CON_HISTORY_LINES;
    } else {
        at = s.hist_first; // the oldest line goes
        s.hist_first = (s.hist_first + 1) % CON_HISTORY_LINES;
    }
    const CON_CELL* r = row(screen_y);
    uint8_t* h = &s.history[static_cast<size_t>(at) * CON_WIDTH];
    for (int x = 0; x < CON_WIDTH; ++x)
        h[x] = r[x].ch;
    // A view scrolled back stays on the lines it shows.
    if (s.back > 0) s.back = std::min(s.back + 1, s.hist_count);
}

void scroll_up() {
    CON_SCREEN& s = con_scr;
    // The top row must be saved before the loop copies the next row over it.
    if (s.keep_history) remember(s.top);
    for (int y = s.top; y < s.bottom; ++y) {
        // Only the window's columns move; the rest of the row stays.
        std::copy_n(row(y + 1) + s.left - 1, s.right - s.left + 1, row(y) + s.left - 1);
        s.dirty[y - 1] = 1;
    }
    blank(s.bottom, s.left, s.right);
}

void line_feed() {
    // The window row becomes a screen row before the test: top 5 and y 3 give row 7. On the bottom
    // row the text moves instead of the cursor.
    if (con_scr.top + con_scr.y - 1 >= con_scr.bottom)
        scroll_up();
    else
        ++con_scr.y;
}

void put_one(uint8_t c) {
    CON_SCREEN& s = con_scr;
    switch (c) {
    case '\r': s.x = 1; return;
    // A line feed keeps the column, so text needs a carriage return as well to start at the left
    // edge.
    case '\n': line_feed(); return;
    case '\b':
        if (s.x > 1) --s.x;
        return;
    case '\a': return;
    default: break;
    }
    const int sy = s.top + s.y - 1;
    // Both left and x count from 1, hence the 2: left 1 and x 1 give index 0.
    row(sy)[s.left + s.x - 2] = CON_CELL{c, s.attr};
    s.dirty[sy - 1] = 1;
    // The wrap happens as soon as the last column is written, so a character in the bottom right
    // corner scrolls the window.
    if (++s.x > s.right - s.left + 1) {
        s.x = 1;
        line_feed();
    }
}

// ---- In-memory backend ---------------------------------------------------------

struct UNTIL {
    std::function<bool()> pred;
    // Each poll with the condition unmet uses one up. With 3, two polls report no key and the
    // third drops the step.
    int polls_left;
};
using STEP = std::variant<int, std::function<void()>, UNTIL>;

class MemoryBackend : public ConBackend {
  public:
    std::deque<STEP> script;

    // Polling advances the script: it runs actions and drops finished waits until it meets a key,
    // an unmet wait or the end.
    bool key_ready() override {
        while (!script.empty()) {
            STEP& st = script.front();
            if (auto* a = std::get_if<std::function<void()>>(&st)) {
                // The action is moved out and its step removed before the call, so an action that
                // polls for keys itself does not run again.
                auto f = std::move(*a);
                script.pop_front();
                f();
                continue;
            }
            if (auto* u = std::get_if<UNTIL>(&st)) {
                if (u->pred() || --u->polls_left <= 0) {
                    script.pop_front();
                    continue;
                }
                return false;
            }
            return true;
        }
        return true; // an exhausted script reads as Esc
    }
    int read_key() override {
        // Spins through an unmet wait, which ends at the latest when its polls run out. After the
        // loop the front step is a key or the script is empty.
        while (!key_ready()) {
        }
        if (script.empty()) return CON_KEY_ESC;
        const int k = std::get<int>(script.front());
        script.pop_front();
        // An extended key is scripted as -scan.
        scan = k < 0 ? -k : 0;
        return k < 0 ? CON_KEY_EXTENDED : k;
    }
};

// Null when another backend or none is installed; the script functions then do nothing.
MemoryBackend* memory() {
    return dynamic_cast<MemoryBackend*>(backend.get());
}

} // namespace

void con_set_backend(std::unique_ptr<ConBackend> b) {
    // The old backend is stopped before it is destroyed. After con_stop this is a second call, so
    // stop must bear being repeated.
    if (backend) backend->stop();
    backend = std::move(b);
}

void con_model_resize(int height, int width) {
    CON_SCREEN& s = con_scr;
    // The terminal's real size is kept apart from the model's height, which has a minimum, so that
    // con_too_small can compare it.
    s.term_height = height;
    s.term_width = width;
    s.redraw = true;
    s.status_dirty = true;
    // A terminal too small keeps the 80x25 layout underneath, so growing it
    // back shows both windows as they are.
    height = std::max(height, CON_MIN_HEIGHT);
    std::vector<CON_CELL> cells(static_cast<size_t>(height) * CON_WIDTH, CON_CELL{' ', s.normattr});
    // Rows are kept from the top: going from 30 to 25 keeps rows 1 to 25 and drops the rest.
    const int keep = std::min(height, s.height);
    if (!s.cells.empty()) std::copy_n(s.cells.begin(), keep * CON_WIDTH, cells.begin());
    s.cells = std::move(cells);
    s.dirty.assign(height, 1);
    s.height = height;
    // The order matters, as each limit uses the one before. A window of rows 3 to 30 with y at 28,
    // cut to height 25, ends with bottom 25, top 3 and y 23.
    s.bottom = std::min(s.bottom, height);
    s.top = std::min(s.top, s.bottom);
    s.y = std::min(s.y, s.bottom - s.top + 1);
    // Called last, so the hook sees the model at its new size.
    if (resize_hook && !in_reset) resize_hook();
}

void con_window(int left, int top, int right, int bottom) {
    // A rectangle that does not fit is ignored and the old window stays.
    if (left < 1 || top < 1 || right > CON_WIDTH || bottom > con_scr.height || left > right ||
        top > bottom)
        return;
    con_scr.left = left;
    con_scr.top = top;
    con_scr.right = right;
    con_scr.bottom = bottom;
    con_scr.x = con_scr.y = 1;
    // A new window does not save its lines, so con_keep_history must be called after con_window.
    con_scr.keep_history = false;
}

void con_gettextinfo(text_info& ti) {
    const CON_SCREEN& s = con_scr;
    ti.winleft = static_cast<int16_t>(s.left);
    ti.wintop = static_cast<int16_t>(s.top);
    ti.winright = static_cast<int16_t>(s.right);
    ti.winbottom = static_cast<int16_t>(s.bottom);
    ti.attribute = s.attr;
    ti.normattr = s.normattr;
    ti.screenwidth = CON_WIDTH;
    ti.screenheight = static_cast<int16_t>(s.height);
    ti.curx = static_cast<int16_t>(s.x);
    ti.cury = static_cast<int16_t>(s.y);
}

void con_gotoxy(int x, int y) {
    if (x < 1 || y < 1 || x > con_scr.right - con_scr.left + 1 ||
        y > con_scr.bottom - con_scr.top + 1)
        return;
    con_scr.x = x;
    con_scr.y = y;
}

int con_wherex() {
    return con_scr.x;
}
int con_wherey() {
    return con_scr.y;
}

void con_clrscr() {
    for (int y = con_scr.top; y <= con_scr.bottom; ++y)
        blank(y, con_scr.left, con_scr.right);
    con_scr.x = con_scr.y = 1;
}

void con_clreol() {
    // The cursor stays where it is.
    blank(con_scr.top + con_scr.y - 1, con_scr.left + con_scr.x - 1, con_scr.right);
}

void con_puts(std::string_view s) {
    for (char c : s)
        put_one(static_cast<uint8_t>(c));
}

void con_printf(const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The first vsnprintf uses up ap, so a second pass for long text needs its own copy.
    va_copy(ap2, ap);
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return;
    }
    // n leaves out the terminator: 511 characters fit in the buffer, 512 take the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(ap2);
        con_puts(std::string_view(small, n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap2);
    va_end(ap2);
    big.resize(n);
    con_puts(big);
}

void con_textattr(uint8_t attr) {
    con_scr.attr = attr;
}
uint8_t con_getattr() {
    return con_scr.attr;
}
void con_highvideo() {
    // Sets the bright bit of the foreground, so 0x07 becomes 0x0F.
    con_scr.attr |= 0x08;
}
void con_lowvideo() {
    con_scr.attr &= static_cast<uint8_t>(~0x08);
}
int con_screen_height() {
    return con_scr.height;
}

void con_flush() {
    // The backend must see the dirty marks before they are cleared.
    if (backend) backend->present(con_scr);
    std::fill(con_scr.dirty.begin(), con_scr.dirty.end(), 0);
    con_scr.redraw = false;
    con_scr.status_dirty = false;
    con_scr.shown_x = con_scr.left + con_scr.x - 1;
    con_scr.shown_y = con_scr.top + con_scr.y - 1;
}

bool con_output_pending() {
    if (con_scr.redraw || con_scr.status_dirty) return true;
    // The cursor is compared in screen coordinates, so moving the window's origin counts as a
    // change too.
    if (con_scr.shown_x != con_scr.left + con_scr.x - 1 ||
        con_scr.shown_y != con_scr.top + con_scr.y - 1)
        return true;
    return std::any_of(con_scr.dirty.begin(), con_scr.dirty.end(),
                       [](uint8_t d) { return d != 0; });
}

void con_input_hint(bool readable) {
    if (backend) backend->input_hint(readable);
}

bool con_kbhit() {
    // Without a backend this installs the scripted one, which also resets the screen model.
    if (!backend) con_start_memory();
    return backend->key_ready();
}

int con_getch() {
    if (!backend) con_start_memory();
    con_flush();
    return backend->read_key();
}

int con_extended_scan() {
    // Describes the key last read: the memory backend sets it to 0 for an ordinary key.
    return backend ? backend->scan : 0;
}

void con_beep() {
    ++beeps;
    if (backend) backend->beep();
}

int con_beep_count() {
    return beeps;
}

int con_input_fd() {
    return backend ? backend->input_fd() : -1;
}

void con_set_resize_hook(std::function<void()> hook) {
    resize_hook = std::move(hook);
}

void con_reset_model(int height, int width) {
    con_scr = CON_SCREEN{};
    con_scr.height = 0;
    in_reset = true;
    con_model_resize(height, width);
    in_reset = false;
    // The window is set after the resize, which only shrinks it and may raise the height to the
    // minimum.
    con_scr.left = con_scr.top = 1;
    con_scr.right = CON_WIDTH;
    con_scr.bottom = con_scr.height;
}

void con_start_memory(int height) {
    con_set_backend(std::make_unique<MemoryBackend>());
    con_reset_model(height);
}

bool con_started_curses() {
    return backend && backend->is_curses();
}

void con_stop() {
    if (backend) backend->stop();
}

std::string con_line(int y) {
    if (y < 1 || y > con_scr.height) return {};
    std::string s;
    for (int x = 0; x < CON_WIDTH; ++x)
        s += static_cast<char>(row(y)[x].ch);
    // On a blank row the search returns npos, and npos + 1 is 0, so the whole string goes.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string con_screen_text() {
    std::string s;
    for (int y = 1; y <= con_scr.height; ++y) {
        if (y > 1) s += '\n';
        s += con_line(y);
    }
    return s;
}

uint8_t con_attr_at(int x, int y) {
    // There is no range check: x must lie in 1 to CON_WIDTH and y in 1 to the model's height.
    return row(y)[x - 1].attr;
}

void con_resize(int height, int width) {
    con_model_resize(height, width);
}

// ---- The terminal around the model ------------------------------------------

void con_set_status(const std::string& text) {
    // Unchanged text sets no mark, so repeating the same status causes no output.
    if (text == con_scr.status) return;
    con_scr.status = text;
    con_scr.status_dirty = true;
}

const std::string& con_status() {
    return con_scr.status;
}

bool con_too_small() {
    return con_scr.term_height < CON_MIN_HEIGHT || con_scr.term_width < CON_WIDTH;
}

int con_term_width() {
    return con_scr.term_width;
}
int con_term_height() {
    return con_scr.term_height;
}

void con_redraw() {
    con_scr.redraw = true;
    con_scr.status_dirty = true;
    std::fill(con_scr.dirty.begin(), con_scr.dirty.end(), 1);
    if (backend) backend->redraw();
}

void con_keep_history(bool keep) {
    con_scr.keep_history = keep;
}

void con_history_region(int top, int bottom) {
    if (top == con_scr.region_top && bottom == con_scr.region_bottom) return;
    con_scr.region_top = top;
    con_scr.region_bottom = bottom;
    // The region affects the view only while it is scrolled back.
    if (con_scr.back > 0) con_redraw();
}

void con_scroll_back(int lines) {
    CON_SCREEN& s = con_scr;
    // Positive counts go towards older lines. With 40 lines saved and back at 30, asking for 20
    // more stops at 40.
    const int back = std::clamp(s.back + lines, 0, s.hist_count);
    if (back == s.back) return;
    s.back = back;
    for (int y = s.region_top; y <= s.region_bottom && y <= s.height; ++y)
        s.dirty[y - 1] = 1;
    s.status_dirty = true;
}

void con_scroll_pages(int pages) {
    // A page is one line less than the region, so one line stays in view: rows 3 to 22 scroll by
    // 19.
    con_scroll_back(pages * std::max(1, con_scr.region_bottom - con_scr.region_top));
}

void con_scroll_live() {
    con_scroll_back(-con_scr.back);
}

int con_scrolled_back() {
    return con_scr.back;
}

int con_history_lines() {
    return con_scr.hist_count;
}

// Fills out, which must hold CON_WIDTH cells, with the row as the user should see it, scrolled
// back or live.
void con_view_row(int y, CON_CELL* out) {
    const CON_SCREEN& s = con_scr;
    const int top = s.region_top, bottom = std::min(s.region_bottom, s.height);
    if (s.back == 0 || y < top || y > bottom) {
        std::copy_n(&s.cells[(y - 1) * CON_WIDTH], CON_WIDTH, out);
        return;
    }
    const int i = s.hist_count - s.back + (y - top); // in history, then live lines
    if (i >= s.hist_count) {
        std::copy_n(&s.cells[(top + i - s.hist_count - 1) * CON_WIDTH], CON_WIDTH, out);
        return;
    }
    const uint8_t* h =
        &s.history[static_cast<size_t>((s.hist_first + i) % CON_HISTORY_LINES) * CON_WIDTH];
    // The ring holds no attributes, so history is shown in plain 0x07.
    for (int x = 0; x < CON_WIDTH; ++x)
        out[x] = CON_CELL{h[x], 0x07};
}

std::string con_small_note() {
    return "DORVCHAT needs at least 80\xC3\x97" + std::to_string(CON_MIN_HEIGHT) + " (now " +
           std::to_string(con_scr.term_width) + "\xC3\x97" + std::to_string(con_scr.term_height) +
           ")";
}

// Gives a terminal row as displayed, whereas con_line gives the model's row: it includes the note,
// the status and the scrolled view.
std::string con_shown_line(int y) {
    const CON_SCREEN& s = con_scr;
    if (y < 1 || y > s.term_height) return {};
    std::string text;
    if (con_too_small()) {
        // The note stands on the middle row only: with 20 rows that is row 10.
        if (y != (s.term_height + 1) / 2) return {};
        const std::string note = con_small_note();
        const int cols = static_cast<int>(note.size()) - 2; // × is two bytes
        text.assign(static_cast<size_t>(std::max(0, (s.term_width - cols) / 2)), ' ');
        text += note;
    } else if (y == s.term_height) {
        text = s.status;
    } else if (y <= s.height) {
        CON_CELL cells[CON_WIDTH];
        con_view_row(y, cells);
        for (const CON_CELL& c : cells)
            text += static_cast<char>(c.ch);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void con_script_key(int key) {
    if (auto* m = memory()) m->script.emplace_back(key);
}
void con_script_extended(int scan) {
    // Stored negated, which is how read_key tells it from an ordinary key.
    if (auto* m = memory()) m->script.emplace_back(-scan);
}
void con_script_keys(std::string_view keys) {
    for (char c : keys)
        con_script_key(static_cast<uint8_t>(c));
}
void con_script_action(std::function<void()> action) {
    // Runs later, inside the key poll that reaches it.
    if (auto* m = memory()) m->script.emplace_back(std::move(action));
}
void con_script_until(std::function<bool()> pred, int max_polls) {
    if (auto* m = memory()) m->script.emplace_back(UNTIL{std::move(pred), max_polls});
}
bool con_script_empty() {
    auto* m = memory();
    // Also true without a memory backend, as there is no script to wait for.
    return !m || m->script.empty();
}
