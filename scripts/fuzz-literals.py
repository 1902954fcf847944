#!/usr/bin/env python3
"""Copies source folders for the libFuzzer build, narrow literals in CP932.

The program's narrow string literals are Shift-JIS: GCC turns the UTF-8
sources' literals into code page 932 with -fexec-charset=CP932. Clang, which
brings libFuzzer, only knows UTF-8 as its execution character set and
refuses that option. So the fuzz build compiles a copy of the sources in
which every narrow string literal holding non-ASCII text is rewritten as
hex escapes of its CP932 bytes: the bytes the program works with are then
exactly those of the GCC builds. Wide and char16 literals (L"...", u"...",
and the argument of TQ_WTEXT, which pastes such a prefix on) stay as they
are: clang turns UTF-8 text into UTF-16 itself.

Usage: fuzz-literals.py SOURCE_ROOT TARGET_ROOT FOLDER...
       fuzz-literals.py --self-test
"""
import os
import re
import shutil
import sys

HEX = set("0123456789abcdefABCDEF")


def escape_body(body):
    """The body of a narrow literal (between the quotes) with every
    non-ASCII character as CP932 hex escapes; a hex digit right after an
    escape starts a new literal piece so that it does not join it."""
    out = []
    after_hex = False
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            # An escape sequence of the source stays as it is.
            j = i + 1
            if j < len(body) and body[j] in "xX":
                j += 1
                while j < len(body) and body[j] in HEX:
                    j += 1
                after_hex = True
            else:
                j = min(j + 1, len(body))
                after_hex = False
            out.append(body[i:j])
            i = j
            continue
        if ord(c) < 0x80:
            if after_hex and c in HEX:
                out.append('" "')
            out.append(c)
            after_hex = False
            i += 1
            continue
        out.append("".join("\\x%02X" % b for b in c.encode("cp932")))
        after_hex = True
        i += 1
    return "".join(out)


def rewrite(text):
    """The source text with its narrow non-ASCII literals escaped."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'":
            # The literal's prefix, if any, is what came right before it.
            last = out[-1] if out else ""
            m = re.search(r"(?<![A-Za-z0-9_])(u8|u|U|L)?(R)?$", last)
            prefix = (m.group(1) or "") + (m.group(2) or "") if m else ""
            if "R" in prefix:
                raise SystemExit("raw string literals are not handled")
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            body = text[i + 1:j]
            before = "".join(out)[-40:]
            wide = prefix != "" or re.search(r"TQ_WTEXT\s*\(\s*$", before) is not None
            if c == '"' and not wide and any(ord(ch) >= 0x80 for ch in body):
                body = escape_body(body)
            elif c == "'" and not wide and any(ord(ch) >= 0x80 for ch in body):
                raise SystemExit("a narrow character literal with non-ASCII text: " + body)
            out.append(c + body + c)
            i = j + 1
        else:
            j = i
            while j < n and text[j] not in "\"'/":
                j += 1
            if j == i:
                j = i + 1
            out.append(text[i:j])
            i = j
    return "".join(out)


def remove_stale(source_root, target_root, folder):
    """Removes files and folders of the copy whose source is gone, so that a
    renamed or deleted source file is not compiled into the fuzz build from
    an old copy."""
    top = os.path.join(target_root, folder)
    for base, dirs, files in os.walk(top, topdown=False):
        rel = os.path.relpath(base, target_root)
        for name in files:
            if not os.path.exists(os.path.join(source_root, rel, name)):
                os.remove(os.path.join(base, name))
        if not os.path.isdir(os.path.join(source_root, rel)) and not os.listdir(base):
            os.rmdir(base)


def copy_tree(source_root, target_root, folder):
    remove_stale(source_root, target_root, folder)
    for base, _dirs, files in os.walk(os.path.join(source_root, folder)):
        rel = os.path.relpath(base, source_root)
        os.makedirs(os.path.join(target_root, rel), exist_ok=True)
        for name in files:
            src = os.path.join(base, name)
            dst = os.path.join(target_root, rel, name)
            if name.endswith((".cpp", ".h")):
                with open(src, encoding="utf-8") as f:
                    text = f.read()
                new = rewrite(text)
                if os.path.exists(dst):
                    with open(dst, encoding="utf-8") as f:
                        if f.read() == new:
                            continue
                with open(dst, "w", encoding="utf-8") as f:
                    f.write(new)
            elif not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
                shutil.copy2(src, dst)


def self_test():
    cases = {
        '"画像を開く"': '"\\x89\\xE6\\x91\\x9C\\x82\\xF0\\x8A\\x4A\\x82\\xAD"',
        # The second byte of ソ is 0x5C: as an escape it is no backslash.
        '"ソフト"': '"\\x83\\x5C\\x83\\x74\\x83\\x67"',
        '"%s【描画】"': '"%s\\x81\\x79\\x95\\x60\\x89\\xE6\\x81\\x7A"',
        '"表a"': '"\\x95\\x5C" "a"',
        'L"画像"': 'L"画像"',
        'TQ_WTEXT("画像")': 'TQ_WTEXT("画像")',
        '"[x]\\n" // 画像 "not a literal"': '"[x]\\n" // 画像 "not a literal"',
        "u\"画\" '\\'' \"°\"": "u\"画\" '\\'' \"\\x81\\x8B\"",
    }
    failed = 0
    for source, expected in cases.items():
        got = rewrite(source)
        if got != expected:
            print("fuzz-literals: %r gave %r, expected %r" % (source, got, expected))
            failed += 1
    # Every escaped literal reads back as the text's CP932 bytes.
    sample = "通常乗算加算減算スクリーンオーバーレイソフトライトハードライト覆い焼き焼き込み比較（明）比較（暗）差の絶対値削除"
    body = rewrite('"' + sample + '"')[1:-1].replace('" "', "")
    decoded = bytes(int(h, 16) for h in re.findall(r"\\x([0-9A-F]{2})", body))
    if decoded != sample.encode("cp932"):
        print("fuzz-literals: the blend-mode names do not come back as their CP932 bytes")
        failed += 1
    return failed


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(1 if self_test() else 0)
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    source_root, target_root = sys.argv[1], sys.argv[2]
    for folder in sys.argv[3:]:
        copy_tree(source_root, target_root, folder)


if __name__ == "__main__":
    main()
