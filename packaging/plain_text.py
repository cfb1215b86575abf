"""Texts for the release package, for Notepad: plain text with Windows line
ends, made at build time from the one copy kept in the tree.

  plain_text.py guide README.md OUT   the listener's guide: the part of the
                                      README between its guide markers,
                                      with the Markdown taken out
  plain_text.py crlf IN OUT           IN with Windows line ends
"""

import re
import sys
import textwrap

GUIDE_BEGIN = "<!-- The listener's guide"
GUIDE_END = "<!-- End of the listener's guide. -->"
WIDTH = 78


def guide_lines(readme):
    """The README's title and its guide part, as Markdown lines."""
    lines = readme.splitlines()
    begin = next(i for i, line in enumerate(lines) if line.startswith(GUIDE_BEGIN))
    end = lines.index(GUIDE_END)
    return lines[:1] + [""] + lines[begin:end]


def inline(text):
    """Markdown's inline marks out: code, emphasis and links."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 (\2)", text)
    text = text.replace("`", "")
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    return re.sub(r"(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])", r"\1", text)


def table(rows):
    """A Markdown table as blocks: the first cell, then the others under
    their headings, indented, so that it reads in a window of any width."""
    cells = [[inline(cell.strip()) for cell in row.strip().strip("|").split("|")] for row in rows]
    heading, body = cells[0], cells[2:]
    out = []
    for row in body:
        out.append(f"* {row[0]}")
        for title, cell in zip(heading[1:], row[1:]):
            out += textwrap.wrap(f"{title[:1].upper()}{title[1:]}: {cell}", WIDTH,
                                 initial_indent="    ", subsequent_indent="      ")
        out.append("")
    return out[:-1]


def plain(markdown_lines):
    out = []
    i = 0
    in_comment = False
    while i < len(markdown_lines):
        line = markdown_lines[i]
        if in_comment or line.lstrip().startswith("<!--"):
            in_comment = "-->" not in line
            i += 1
            continue
        if line.startswith("|"):
            rows = []
            while i < len(markdown_lines) and markdown_lines[i].startswith("|"):
                rows.append(markdown_lines[i])
                i += 1
            out += table(rows)
            continue
        heading = re.match(r"(#+) (.*)", line)
        if heading:
            title = inline(heading.group(2))
            underline = {1: "=", 2: "="}.get(len(heading.group(1)), "-")
            out += [title.upper() if len(heading.group(1)) == 1 else title, underline * len(title)]
        elif line.startswith("    "):
            out.append(line)  # an example to type or a file's text: as it is
        else:
            out.append(inline(line))
        i += 1
    # One blank line between blocks, none at either end.
    text = re.sub(r"\n{3,}", "\n\n", "\n".join(line.rstrip() for line in out)).strip("\n")
    return text + "\n"


def write_crlf(text, path):
    with open(path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write(text)


def main():
    mode, source, target = sys.argv[1:4]
    text = open(source, encoding="utf-8").read()
    if mode == "guide":
        text = plain(guide_lines(text))
    elif mode != "crlf":
        sys.exit(f"plain_text.py: unknown mode {mode}")
    write_crlf(text.replace("\r\n", "\n"), target)


if __name__ == "__main__":
    main()
