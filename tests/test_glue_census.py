"""The glue census: every `*_bind.cpp` converts and calls, and decides nothing.

A grep-style lint over the glue files. What glue may hold:

- string literals only as Python names (attributes, keywords, modules: `"attr"`, `"os.path"`)
  and signature annotations (`"List[ApRow]"`), never as text that a Python name is not
  (`py::str("x")`, `from_utf8("x")`, a returned or concatenated literal, an error message);
- number literals only 0, 1 and positions: an argument or item position (`a[2]`) and the
  length of a tuple unpacked (`unpack(value, 4)`);
- no comparison (`==`, `!=`, `<`, `<=`, `>`, `>=`, `.equal(`, `.contains(`, an `in` test),
  except the bound of a counting loop in a `for (...)` header and a pure answer compared with
  one of its enumerators (`group != RecoveryGroup::none`);
- conditions (`if`, `while`, `?:`) only from a pure answer, truth, `None`, a type check or an
  error match: no comparison, no `.empty()`, no size or length in them.

Each exception is one line of `glue_census_allowlist.txt`: `file | rule | token | reason`; a
line covers every occurrence of its token in its file, and a line that no longer matches
anything is itself a finding, so the list never outlives its reasons.

    python -m tests.test_glue_census    # prints the census: findings per file and rule
"""

from __future__ import annotations

import re
from collections import Counter
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ALLOWLIST = Path(__file__).with_name("glue_census_allowlist.txt")
GLUE_FOLDERS = ("engine", "flashcheck", "pyglue")

NAME = re.compile(r"[A-Za-z_]\w*(\.[A-Za-z_]\w*)*\Z")
ANNOTATION = re.compile(r"[A-Za-z_][\w\[\], .]*\Z")
# A literal right after one of these is a value, whatever its shape.
VALUE_CONTEXT = re.compile(
    r"(py::str|py::bytes|from_utf8|raise|raise_from|PyErr_SetString|print|log|log_line)\s*\(\s*\Z"
    r"|(\breturn|[?:+]|==|!=|PyExc_\w+\s*,)\s*\Z"
)
NUMBER = re.compile(r"(?<![\w.])(\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)[uUlLfF]*(?![\w.])")
COMPARISON = re.compile(
    r"==|!=|<=|>=|(?<=\s)[<>](?=\s)|\.(?:equal|not_equal|contains)\(|pyglue::contains\("
)
SIZE_TEST = re.compile(r"\.empty\(\)|\.size\(\)|py::len\(|PyObject_Length|PyList_GET_SIZE")


@dataclass(frozen=True)
class Finding:
    file: str
    line: int
    rule: str  # string, number, comparison, condition
    token: str

    def __str__(self) -> str:
        return f"{self.file}:{self.line}: {self.rule}: {self.token}"


def glue_files() -> list[Path]:
    return sorted(p for folder in GLUE_FOLDERS for p in (ROOT / folder).rglob("*_bind.cpp"))


def split_code(text: str) -> tuple[str, list[tuple[int, str]]]:
    """The code with comments removed and each string or character literal replaced by `"@n"`
    (its index in the returned list of (offset, content) pairs); line breaks kept in place."""
    code: list[str] = []
    literals: list[tuple[int, str]] = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.index("*/", i) + 2
            code.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):  # a preprocessor line
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif c in "\"'" and not (c == "'" and i and text[i - 1].isalnum()):  # 1'000 separators
            j = i + 1
            while text[j] != c:
                j += 2 if text[j] == "\\" else 1
            code.append(f'"@{len(literals)}"')
            literals.append((i, text[i + 1 : j]))
            i = j + 1
        else:
            code.append(c)
            i += 1
    return "".join(code), literals


def closing(code: str, start: int) -> int:
    """The offset of the parenthesis that closes the one just before `start`."""
    depth, j = 1, start
    while depth:
        depth += {"(": 1, ")": -1}.get(code[j], 0)
        j += 1
    return j - 1


def conditions(code: str) -> list[tuple[int, str]]:
    """(offset, text) of each `if (...)`/`while (...)` condition and each `?:` condition."""
    found = []
    for m in re.finditer(r"\b(if|while)\s*\(", code):
        found.append((m.start(), code[m.end() : closing(code, m.end())]))
    for m in re.finditer(r"(?<![?:])\?(?![?:])", code):
        start = max(code.rfind(t, 0, m.start()) for t in ("(", "=", "return", ",", "{", ";"))
        found.append((start, code[start + 1 : m.start()]))
    return found


def census(path: Path) -> list[Finding]:
    text = path.read_text(encoding="utf-8")
    code, literals = split_code(text)
    name = path.relative_to(ROOT).as_posix()
    # Offsets in `code` differ from those in `text`; line numbers come from the code, which
    # keeps every line break of the file.
    line_of = lambda offset: code.count("\n", 0, offset) + 1  # noqa: E731
    findings = []
    for m in re.finditer(r'"@(\d+)"', code):
        content = literals[int(m.group(1))][1]
        before = code[max(0, m.start() - 40) : m.start()]
        statement = re.split(r"[;{}]", code[: m.start()])[-1]
        opened = re.search(r'"@(\d+)"\)\([^()]*,\s*\Z', statement)
        if (
            VALUE_CONTEXT.search(before)
            or re.search(r'py::arg\("@\d+"\)\s*=\s*\Z', before)  # a keyword's value
            or (opened and literals[int(opened.group(1))][1] == "open")  # an open mode
            or not (NAME.match(content) or ("[" in content and ANNOTATION.match(content)))
        ):
            findings.append(Finding(name, line_of(m.start()), "string", f'"{content}"'))
    bare = re.sub(r'"@\d+"', '""', code)
    for m in NUMBER.finditer(bare):
        value = m.group(1)
        before = bare[: m.start()]
        after = bare[m.end() :]
        if (
            value in ("0", "1")
            or (re.search(r"\w\s*\[\s*\Z", before[-12:]) and after.lstrip().startswith("]"))
            or (re.search(r"\bunpack\([^;]*,\s*\Z", before[-200:]) and after.startswith(")"))
        ):
            continue
        findings.append(Finding(name, line_of(m.start()), "number", value))
    loop_headers = [(m.start(), closing(bare, m.end())) for m in re.finditer(r"\bfor\s*\(", bare)]
    for m in COMPARISON.finditer(bare):
        if any(start < m.start() < end for start, end in loop_headers):
            continue
        if re.match(r"\s*[A-Z]\w*::\w+\b(?!\()", bare[m.end() :]):
            continue  # a pure answer against one of its enumerators
        findings.append(Finding(name, line_of(m.start()), "comparison", m.group(0).strip()))
    for offset, condition in conditions(bare):
        if COMPARISON.search(condition):
            continue  # counted once, as a comparison
        if re.fullmatch(r"\s*!?\s*[\w:]+\(.*\)\s*", condition, re.S):
            continue  # a call of a free function: a pure answer or a truth test
        if size := SIZE_TEST.search(condition):
            findings.append(Finding(name, line_of(offset), "condition", size.group(0)))
    return findings


def all_findings() -> list[Finding]:
    return [f for path in glue_files() for f in census(path)]


def read_allowlist() -> dict[tuple[str, str, str], str]:
    entries = {}
    for raw in ALLOWLIST.read_text(encoding="utf-8").splitlines():
        if not raw.strip() or raw.startswith("#"):
            continue
        file, rule, token, reason = (part.strip() for part in raw.split(" | ", 3))
        assert reason, f"allowlist line without a reason: {raw}"
        entries[(file, rule, token)] = reason
    return entries


def test_glue_census_is_zero_outside_the_allowlist():
    allowed = read_allowlist()
    findings = all_findings()
    unexplained = [str(f) for f in findings if (f.file, f.rule, f.token) not in allowed]
    used = {(f.file, f.rule, f.token) for f in findings}
    stale = [" | ".join(key) for key in allowed if key not in used]
    assert not unexplained, "glue that decides or holds data:\n" + "\n".join(unexplained)
    assert not stale, "allowlist lines that match nothing:\n" + "\n".join(stale)


CENSUS_CASES = [
    ('x.attr("name");', []),
    ('py::arg("ap_mode").defaults_to(py::str("AP"));', ["string"]),
    ('raise(PyExc_ValueError, "bad");', ["string"]),
    ('return "UNKNOWN";', ["string"]),
    ('builtin("open")(path, "a", py::arg("errors") = "ignore");', ["string", "string"]),
    ("f(a[3], 22, 0, 1);", ["number"]),
    ("auto items = unpack(value, 4); g(items[2]);", []),
    ("for (std::size_t i = 0; i < n; ++i) g(i);", []),
    ("if (rows.empty()) g();", ["condition"]),
    ("if (seconds > 0) g();", ["comparison"]),
    ("auto s = PyTuple_Check(x) ? a : b;", []),
    ("if (read(path) == IniRead::legacy) g();", []),
    ("if (worth_releasing(text.size())) g();", []),
    ('// a comment with 22 and "text"\nf();', []),
]


def test_census_rules_on_small_fragments(tmp_path):
    for fragment, rules in CENSUS_CASES:
        folder = tmp_path / "engine"
        folder.mkdir(exist_ok=True)
        path = folder / "x_bind.cpp"
        path.write_text(fragment + "\n", encoding="utf-8")
        global ROOT
        saved, ROOT = ROOT, tmp_path
        try:
            assert [f.rule for f in census(path)] == rules, fragment
        finally:
            ROOT = saved


def glue_lines() -> int:
    """Lines of the modules' glue (`*_bind.cpp`, `module.cpp`; not the shared toolkit) that
    are neither blank nor comment-only nor preprocessor lines."""
    total = 0
    for path in sorted(ROOT.glob("engine/**/*.cpp")) + sorted(ROOT.glob("flashcheck/*.cpp")):
        if not path.name.endswith("_bind.cpp") and path.name != "module.cpp":
            continue
        code, _ = split_code(path.read_text(encoding="utf-8"))
        total += sum(1 for line in code.splitlines() if line.strip())
    return total


if __name__ == "__main__":
    import sys

    if len(sys.argv) > 1:  # the census of another checkout, e.g. an earlier commit's files
        ROOT = Path(sys.argv[1]).resolve()
    findings = all_findings()
    allowed = read_allowlist() if ALLOWLIST.exists() else {}
    for f in findings:
        print(f, "(allowed)" if (f.file, f.rule, f.token) in allowed else "")
    print(Counter(f.rule for f in findings))
    print(Counter(f.file for f in findings).most_common())
    open_ = sum((f.file, f.rule, f.token) not in allowed for f in findings)
    print(f"census: {len(findings)} findings, {open_} outside the allowlist")
    from tests.public_surface import BOOTAUDIT_SURFACE, SWEEP_SURFACE

    callables = len(SWEEP_SURFACE) + len(BOOTAUDIT_SURFACE)
    lines = glue_lines()
    print(f"glue lines (code only, engine and flashcheck): {lines}, {callables} public callables,")
    print(f"{lines / callables:.1f} lines of glue per public callable")
