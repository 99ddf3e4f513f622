"""The documents the command line writes: each in its own text form, through the one writer."""

from __future__ import annotations

import io
import os

from airtrace.cli.presentation.output import print_json
from airtrace.cli.services.records import write_csv, write_json, write_lines

DOC = {"run": {"command": "airtrace poll"}, "aps": [{"name": "Zürich-東京", "site_tag": "=HQ"}]}


def test_results_json_keeps_device_text_exact_and_stdout_json_escapes_it(tmp_path):
    written = write_json(tmp_path / "data" / "RUN1" / "results.json", DOC)  # folders made too
    exact = written.read_bytes().decode("utf-8")
    assert exact == (
        '{\n  "run": {\n    "command": "airtrace poll"\n  },\n  "aps": [\n    {\n'
        '      "name": "Zürich-東京",\n      "site_tag": "=HQ"\n    }\n  ]\n}\n'
    )
    shown = io.StringIO()
    print_json(DOC, shown)
    assert shown.getvalue() == exact.replace("Zürich-東京", "Z\\u00fcrich-\\u6771\\u4eac")


def test_csv_and_lists_are_written_in_one_step_with_their_exact_bytes(tmp_path):
    rows = [{"name": 'AP 2,"x"', "site_tag": "=HQ", "cpu": 1.5, "count": 3}, {"name": None}]
    path = write_csv(tmp_path / "aps.csv", rows, ["name", "site_tag", "cpu", "count"])
    assert path.read_bytes() == (b'name,site_tag,cpu,count\r\n"AP 2,""x""",\'=HQ,1.50,3\r\n,,,\r\n')
    lines = write_lines(tmp_path / "ap_list.txt", ["10.1.0.1 C9130AXI-B HQ", "10.1.0.2 UNKNOWN"])
    assert lines.read_bytes() == b"10.1.0.1 C9130AXI-B HQ\n10.1.0.2 UNKNOWN\n"
    assert sorted(os.listdir(tmp_path)) == ["ap_list.txt", "aps.csv"]  # no temporary left behind
