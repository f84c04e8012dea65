// ncurses backend: paints the screen model and reads keys in raw mode, so
// that ^C, ^Z, ^S, ^Q, Tab and Enter arrive as plain key codes.
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// Ours first: term.h defines macros (lines, columns, ...) that would
// rewrite names in them.
#include "conio.h"
#include "conio_impl.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace {

// PC colour numbers to curses ones (blue and red, cyan and yellow swap).
constexpr short pc_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class CursesBackend : public ConBackend {
  public:
    SCREEN* scr = nullptr;
    bool colours = false;
    bool stopped = false;
    int pending = -1;
    std::vector<CON_CELL> shown; // what the terminal has, cell by cell
    wchar_t glyph[256] = {};     // what each byte is drawn as
    // Asking the terminal costs system calls, so it is asked when the loop's
    // poll saw input, right after a key (more may be buffered), or at least
    // every KEY_CHECK_MS while the loop is busy.
    bool hint = true;
    std::chrono::steady_clock::time_point last_check{};
    static constexpr auto KEY_CHECK_MS = std::chrono::milliseconds(10);

    ~CursesBackend() override { stop(); }
    bool is_curses() const override { return true; }
    int input_fd() const override { return STDIN_FILENO; }

    // Bytes that are not printable ASCII show as Latin-1 where it has a
    // glyph and the terminal's character set has it too, else as a dot, so
    // no byte can drive the terminal or vanish (a C locale has no degree sign).
    void setup_glyphs() {
        for (int b = 0; b < 256; ++b) {
            char mb[MB_LEN_MAX];
            std::mbstate_t st{};
            const bool control = b < 0x20 || (b >= 0x7F && b < 0xA0);
            const bool drawable =
                !control && (b < 0x80 || std::wcrtomb(mb, static_cast<wchar_t>(b), &st) !=
                                             static_cast<size_t>(-1));
            glyph[b] = drawable ? static_cast<wchar_t>(b) : L'.';
        }
    }

    void setup_colours() {
        if (!has_colors() || start_color() == ERR) return;
        colours = true;
        const bool defaults = use_default_colors() == OK;
        for (short fg = 0; fg < 8; ++fg)
            for (short bg = 0; bg < 8; ++bg) {
                short f = pc_to_curses[fg], b = pc_to_curses[bg];
                // Light grey on black is the terminal's own default look.
                if (defaults && fg == 7 && bg == 0) f = b = -1;
                init_pair(static_cast<short>(1 + fg * 8 + bg), f, b);
            }
    }

    attr_t attr_of(uint8_t a, short& pair) const {
        pair = colours ? static_cast<short>(1 + (a & 7) * 8 + ((a >> 4) & 7)) : 0;
        attr_t r = (a & 0x08) ? A_BOLD : A_NORMAL;
        if (!colours && (a & 0x70)) r |= A_REVERSE;
        return r;
    }

    bool small_shown = false;
    std::string status_shown;
    bool utf8 = false; // the locale can show the status line's dash and the times sign

    // UTF-8 text as this terminal can show it.
    std::string local_text(const std::string& text) const {
        if (utf8) return text;
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
                continue;
            }
            // Dash and times sign in plain ASCII; other characters as a dot.
            if (text.compare(i, 3, "\xE2\x80\x94") == 0)
                out += '-';
            else if (text.compare(i, 2, "\xC3\x97") == 0)
                out += 'x';
            else
                out += '.';
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
        return out;
    }

    void present_small(CON_SCREEN& s) {
        if (small_shown && !s.redraw) return;
        small_shown = true;
        shown.clear();
        erase();
        const std::string note = local_text(con_small_note());
        const int width = utf8 ? static_cast<int>(note.size()) - 1 : static_cast<int>(note.size());
        mvaddstr((LINES - 1) / 2, std::max(0, (COLS - width) / 2), note.c_str());
        curs_set(0);
        refresh();
    }

    void present(CON_SCREEN& s) override {
        if (stopped) return;
        if (con_too_small()) return present_small(s);
        const bool all = s.redraw || small_shown || shown.size() != s.cells.size();
        if (all) {
            if (small_shown || s.redraw) erase();
            small_shown = false;
            shown.assign(s.cells.size(), CON_CELL{0, 0});
            status_shown.clear();
            s.status_dirty = true;
        }
        const int status_y = LINES - 1;
        CON_CELL view[CON_WIDTH];
        for (int y = 0; y < s.height && y < status_y; ++y) {
            if (!all && !s.dirty[y]) continue;
            s.dirty[y] = 0;
            con_view_row(y + 1, view);
            for (int x = 0; x < CON_WIDTH && x < COLS; ++x) {
                const CON_CELL c = view[x];
                CON_CELL& old = shown[y * CON_WIDTH + x];
                if (old.ch == c.ch && old.attr == c.attr) continue;
                old = c;
                short pair;
                const attr_t a = attr_of(c.attr, pair);
                const wchar_t wc = glyph[c.ch];
                const wchar_t str[2] = {wc, 0};
                cchar_t cc;
                setcchar(&cc, str, a, pair, nullptr);
                mvadd_wch(y, x, &cc);
            }
        }
        if (s.status_dirty && s.status != status_shown) {
            status_shown = s.status;
            attrset(A_REVERSE);
            mvaddstr(status_y, 0, local_text(s.status).c_str());
            clrtoeol();
            attrset(A_NORMAL);
        }
        // Scrolled back, the cursor would sit on a line not shown.
        curs_set(s.back > 0 ? 0 : 1);
        const int cy = s.top + s.y - 2, cx = s.left + s.x - 2;
        if (cy < LINES && cx < COLS) move(cy, cx);
        refresh();
    }

    void redraw() override {
        if (stopped) return;
        clearok(curscr, TRUE);
    }

    // Next key event, or -1. Resizes are handled here and never returned.
    int fetch() {
        for (;;) {
            wint_t wc;
            const int r = get_wch(&wc);
            if (r == ERR) return -1;
            if (r == KEY_CODE_YES) {
                if (wc == KEY_RESIZE) {
                    con_model_resize(LINES, COLS);
                    shown.clear();
                    clearok(curscr, TRUE);
                    continue;
                }
                if (wc == KEY_BACKSPACE) return CON_KEY_BACKSPACE;
                if (wc == KEY_ENTER) return CON_KEY_ENTER;
                next_scan = scan_code(wc);
                return CON_KEY_EXTENDED;
            }
            if (wc == 127) return CON_KEY_BACKSPACE;
            if (wc > 127) return CON_KEY_FOREIGN;
            return static_cast<int>(wc);
        }
    }

    // The PC scan codes of the keys that mean something here.
    static int scan_code(wint_t k) {
        switch (k) {
        case KEY_HOME: return CON_SCAN_HOME;
        case KEY_PPAGE: return CON_SCAN_PGUP;
        case KEY_END: return CON_SCAN_END;
        case KEY_NPAGE: return CON_SCAN_PGDN;
        case KEY_UP: return 72;
        case KEY_DOWN: return 80;
        case KEY_LEFT: return 75;
        case KEY_RIGHT: return 77;
        default: return 0;
        }
    }
    int next_scan = 0; // of the pending key

    void beep() override {
        if (!stopped) ::beep();
    }

    void input_hint(bool readable) override { hint = hint || readable; }

    bool key_ready() override {
        if (stopped) return false;
        if (pending >= 0) return true;
        const auto now = std::chrono::steady_clock::now();
        if (!hint) {
            if (now - last_check < KEY_CHECK_MS) return false;
            last_check = now;
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return false;
        }
        pending = fetch();
        hint = pending >= 0;
        return hint;
    }

    int read_key() override {
        if (stopped) return CON_KEY_ESC;
        while (pending < 0) {
            nodelay(stdscr, FALSE);
            pending = fetch();
            nodelay(stdscr, TRUE);
        }
        const int k = pending;
        pending = -1;
        hint = true;
        scan = k == CON_KEY_EXTENDED ? next_scan : 0;
        return k;
    }

    void stop() override {
        if (stopped || !scr) return;
        stopped = true;
        endwin();
        delscreen(scr);
        scr = nullptr;
    }
};

} // namespace

int con_start_curses(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "dorvchat: standard input and output must be a terminal";
        return -1;
    }
    std::setlocale(LC_ALL, "");
    ESCDELAY = 25;
    auto b = std::make_unique<CursesBackend>();
    b->scr = newterm(nullptr, stdout, stdin);
    if (!b->scr) {
        error = "dorvchat: cannot use this terminal (TERM is unset or unknown)";
        return -1;
    }
    set_term(b->scr);
    // A terminal that cannot place the cursor (TERM=dumb) would show nothing
    // until the end; it is refused like an unknown one.
    const char* cup = tigetstr(const_cast<char*>("cup"));
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(b->scr);
        b->scr = nullptr;
        const char* term = std::getenv("TERM");
        error = std::string("dorvchat: cannot use this terminal (TERM=") + (term ? term : "") +
                " cannot place the cursor)";
        return -1;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    typeahead(-1); // the loop itself decides when to look at the keyboard
    b->setup_colours();
    b->setup_glyphs();
    {
        const char* cs = nl_langinfo(CODESET);
        b->utf8 = cs != nullptr && std::strcmp(cs, "UTF-8") == 0;
    }
    con_set_backend(std::move(b));
    con_reset_model(LINES, COLS);
    return 0;
}
