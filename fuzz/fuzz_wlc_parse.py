"""fuzz/fuzz_wlc_parse.py: the controller output parsers (WlcParse) against the same rules in
plain Python (tests/oracles/wlc_parse_reference.py).

An input is a site tag on its first line and controller output after it; all four parsers read
the output, and the tag-summary reader looks for the tag.
"""

import random

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from tests.oracles import wlc_parse_reference as ref

SNIPPETS = [
    b"Number of APs: ",
    b"number of aps",
    b" uptime is ",
    b"10.0.0.1",
    b"255.255.255.255",
    b"1.2.3",
    b"01.2.3.4",
    b"1.2.3.4.5",
    b"\xd9\xa1.1.1.1",
    b"-----",
    b"AP-1 2 C9130AXI-B aaaa.bbbb.0001 aaaa.bbbb.0101 US -B 10.20.30.40 Registered",
    b"AP-1 aaaa.bbbb.0001 site-north default-policy-tag",
    b"site-north",
    b"9",
    *driver.LINE_ENDS,
    *driver.AWKWARD,
]

SweepCore = driver.engine()
parse = SweepCore.WlcParse


def native_rows(output):
    return [(r.ip, r.model, r.name) for r in parse.parse_ap_summary(output)]


def check(data: bytes) -> None:
    site_tag, _, output = driver.text_of(data).partition("\n")
    pairs = [
        (parse.wlc_hostname_from_uptime, ref.wlc_hostname_from_uptime, (output,)),
        (native_rows, ref.parse_ap_summary, (output,)),
        (
            parse.parse_total_ap_cnt_from_tag_summary,
            ref.parse_total_ap_cnt_from_tag_summary,
            (output,),
        ),
        (
            parse.parse_ap_names_from_tag_summary,
            ref.parse_ap_names_from_tag_summary,
            (output, site_tag),
        ),
    ]
    for native, python, args in pairs:
        ours, theirs = driver.outcome(native, *args), driver.outcome(python, *args)
        if ours != theirs:
            raise AssertionError(f"{python.__name__}: {ours!r} != {theirs!r}")


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


if __name__ == "__main__":
    driver.fuzz("wlc_parse", check, mutate)
