// DrawEdge and DrawText: the drawing helpers of the classic look.
#include "control_helpers.h"

#include <algorithm>
#include <cstring>

using namespace user;
using namespace user::ctl;

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags)
{
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    // Draws one-pixel lines on the sides named in flags: top and left in tl, bottom and right in
    // br. It then shrinks r on those sides, so the next band lies inside. Bottom and right are
    // drawn last, so the top-right and bottom-left corners take br.
    auto band = [&](int tl, int br) {
        if (flags & BF_TOP)
            Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
        if (flags & BF_LEFT)
            Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
        if (flags & BF_BOTTOM)
            Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (flags & BF_RIGHT)
            Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    };
    // The outer band comes first and the inner band lies within it. When both a raised and a
    // sunken bit are set, the raised one wins.
    if (edge & BDR_RAISEDOUTER)
        band(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else if (edge & BDR_SUNKENOUTER)
        band(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (edge & BDR_RAISEDINNER)
        band(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    else if (edge & BDR_SUNKENINNER)
        band(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    // The middle is filled only if something is left after the bands have shrunk r.
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        Fill(dc, r, COLOR_BTNFACE);
    // With BF_ADJUST the caller gets back the interior left inside the drawn edges.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

int DrawText(HDC dc, LPCSTR text, int length, RECT* rect, UINT format)
{
    if (!dc || !rect || !text)
        return 0;
    // A negative length means text is NUL-terminated.
    std::string s = length < 0 ? std::string(text) : std::string(text, size_t(length));
    if (!(format & DT_NOPREFIX)) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            // "&&" becomes "&", "&x" becomes "x" without any underline, and a trailing lone '&' is
            // dropped. Example: "&Save && Exit&" becomes "Save & Exit".
            if (s[i] == '&' && i + 1 < s.size()) {
                out += s[++i] == '&' ? '&' : s[i];
                continue;
            }
            if (s[i] != '&')
                out += s[i];
        }
        s = out;
    }
    int width = rect->right - rect->left;
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        // Single-line text drops every CR and LF and stays one line.
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
        lines.push_back(s);
    } else {
        size_t start = 0;
        for (;;) {
            size_t nl = s.find('\n', start);
            // Lines split at '\n', and a '\r' just before it is removed. A trailing newline yields
            // an empty last line.
            std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Wrapping happens only for a rectangle of positive width.
            if ((format & DT_WORDBREAK) && width > 0) {
                // Greedy breaks between words; a word wider than the line stands alone.
                while (TextWidth(dc, line) > width) {
                    // The cut goes at the last space whose prefix still fits. If even the first
                    // word is too wide, the cut goes at the first space. A line with no space
                    // stays whole and overflows. Spaces after the cut are skipped.
                    size_t cut = std::string::npos;
                    for (size_t sp = line.find(' '); sp != std::string::npos; sp = line.find(' ', sp + 1)) {
                        if (TextWidth(dc, line, 0, sp) > width)
                            break;
                        cut = sp;
                    }
                    if (cut == std::string::npos) {
                        cut = line.find(' ');
                        if (cut == std::string::npos)
                            break;
                    }
                    lines.push_back(line.substr(0, cut));
                    size_t next = line.find_first_not_of(' ', cut);
                    line = next == std::string::npos ? std::string() : line.substr(next);
                }
            }
            lines.push_back(line);
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }
    int lh = LineHeight(dc);
    int height = int(lines.size()) * lh, widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, TextWidth(dc, line));
    // DT_CALCRECT only measures. The rectangle keeps left and top, and it gets the widest line and
    // the line count times the line height.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Vertical alignment applies only to single-line text. Example: top 0, bottom 20, line height
    // 14 with DT_VCENTER gives y=3.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = (rect->top + rect->bottom - lh) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lh;
    }
    // Text is clipped to the rectangle unless DT_NOCLIP is set.
    UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const std::string& line : lines) {
        int w = TextWidth(dc, line);
        int x = (format & DT_CENTER)  ? (rect->left + rect->right - w) / 2
                : (format & DT_RIGHT) ? rect->right - w
                                      : rect->left;
        ExtTextOut(dc, x, y, options, rect, line.c_str(), UINT(line.size()), nullptr);
        y += lh;
    }
    // The return value is the height of all lines, even those clipped away.
    return height;
}
