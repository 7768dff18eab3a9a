/*
 * Converts between a parameter string and an argument vector. SplitCommandLine reads one argument
 * per pass, following blanks, double quotes and runs of backslashes as the header describes.
 * JoinCommandLine quotes each argument only as much as needed, so that splitting its output gives
 * back the same vector. The two functions share no state.
 */
#include "platform/shell_command_line.h"

namespace shell {

std::vector<std::string> SplitCommandLine(std::string_view s)
{
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Each pass skips leading blanks and then reads one argument. A string of only blanks gives an
    // empty vector, while a quoted empty pair "" still yields one empty argument.
    for (;;) {
        while (i < n && blank(s[i]))
            ++i;
        if (i == n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            char c = s[i];
            if (!quoted && blank(c))
                break;
            if (c == '\\') {
                size_t run = 0;
                // The whole run is counted first. Example: in a\\\"b the run of three before the
                // quote gives one backslash and a literal quote, so the argument is a\"b.
                while (i < n && s[i] == '\\') {
                    ++run;
                    ++i;
                }
                if (i < n && s[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2 == 1) { // an escaped quote is an ordinary character
                        arg += '"';
                        ++i;
                    }
                    // with an even run the quote is handled by the next pass
                } else {
                    // Backslashes not followed by a quote are kept as they are, so a path such as
                    // C:\dir\file passes unchanged.
                    arg.append(run, '\\');
                }
            } else if (c == '"') {
                if (quoted && i + 1 < n && s[i + 1] == '"') {
                    arg += '"'; // a doubled quote inside quoted text stands for itself
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace shell

namespace shell {
namespace {

void AppendQuoted(std::string& out, std::string_view arg)
{
    // An empty argument must still be written as "", or the splitter would drop it.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) {
        out += arg;
        return;
    }
    out += '"';
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // A run before a quote is doubled and one more is added, so the splitter yields the
            // run plus a literal quote. Example: a\"b becomes "a\\\"b".
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\'); // doubled, so the closing quote keeps its meaning
    out += '"';
}

} // namespace

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string out;
    for (const std::string& a : arguments) {
        if (!out.empty())
            out += ' ';
        AppendQuoted(out, a);
    }
    return out;
}

} // namespace shell
