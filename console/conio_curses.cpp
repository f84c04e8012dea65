// ncurses backend: paints the screen model and reads keys in raw mode, so
// that ^C, ^Z, ^S, ^Q, Tab and Enter arrive as plain key codes.
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <poll.h>
#include <unistd.h>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "conio.h"
#include "conio_impl.h"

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

    void present(CON_SCREEN& s) override {
        if (stopped) return;
        if (shown.size() != s.cells.size()) {
            shown.assign(s.cells.size(), CON_CELL{0, 0});
            std::fill(s.dirty.begin(), s.dirty.end(), 1);
        }
        for (int y = 0; y < s.height && y < LINES; ++y) {
            if (!s.dirty[y]) continue;
            s.dirty[y] = 0;
            for (int x = 0; x < CON_WIDTH && x < COLS; ++x) {
                const CON_CELL c = s.cells[y * CON_WIDTH + x];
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
        const int cy = s.top + s.y - 2, cx = s.left + s.x - 2;
        if (cy < LINES && cx < COLS) move(cy, cx);
        refresh();
    }

    // Next key event, or -1. Resizes are handled here and never returned.
    int fetch() {
        for (;;) {
            wint_t wc;
            const int r = get_wch(&wc);
            if (r == ERR) return -1;
            if (r == KEY_CODE_YES) {
                if (wc == KEY_RESIZE) {
                    con_model_resize(LINES);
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
    con_set_backend(std::move(b));
    con_reset_model(LINES);
    return 0;
}
