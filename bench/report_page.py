"""report.html at the size of an estate: load, sort and filter times in headless Chromium of the
page of a 5000-AP run, against the page of a 40-AP run as the baseline.

Each step is timed inside the browser from the action to the end of the next frame (style, layout
and paint included): opening the page (navigation start to the first frame after the load event),
a sort by AP name, a sort by verdict, the verdict filter and a search. The two pages take turns
over the rounds in both orders (40, 5000; 5000, 40; ...) and the medians are compared; no target
is set for the ratio.

    python -m bench.report_page [--aps 5000] [--rounds 5] [--width 1400]
"""

from __future__ import annotations

import argparse
import os
import shutil
import statistics
import tempfile
from pathlib import Path

from airtrace.cli.presentation.html_report import write_html_report
from bench.contest import orders
from bench.estate import estate_rows, estate_run

BASELINE_APS = 40
# Resolves with the time from navigation start to the end of the next frame.
NEXT_FRAME = """
var done = arguments[arguments.length - 1];
requestAnimationFrame(function () { setTimeout(function () { done(performance.now()); }, 0); });
"""
# Runs one action (arguments[0]: its name) and resolves with its time up to the next frame.
ACTION = """
var name = arguments[0], done = arguments[arguments.length - 1];
function heading(text) {
  return Array.prototype.find.call(document.querySelectorAll("#ap-table thead button"),
    function (b) { return b.textContent === text; });
}
function choose(select, index) {
  select.selectedIndex = index;
  select.dispatchEvent(new Event("change"));
}
var actions = {
  "sort by AP": function () { heading("AP").click(); },
  "sort by verdict": function () { heading("verdict").click(); },
  "filter by verdict": function () { choose(document.getElementById("filter-group"), 1); },
  "search": function () {
    var box = document.getElementById("search");
    box.value = "floor2";
    box.dispatchEvent(new Event("input"));
  },
};
var started = performance.now();
actions[name]();
requestAnimationFrame(function () {
  setTimeout(function () { done(performance.now() - started); }, 0);
});
"""
ACTIONS = ("sort by AP", "sort by verdict", "filter by verdict", "search")


def browser(width: int):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    binary = next(filter(None, map(shutil.which, ("chromium", "chromium-browser"))), None)
    driver_path = shutil.which("chromedriver")
    if binary is None or driver_path is None:
        raise SystemExit("needs Chromium and chromedriver (make test-system-packages)")
    options = webdriver.ChromeOptions()
    options.binary_location = binary
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(argument)
    options.add_argument(f"--window-size={width},1000")
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.set_page_load_timeout(120)
    driver.set_script_timeout(120)
    return driver


def write_page(base: Path, aps: int) -> str:
    folder = base / f"RUN{aps}"
    folder.mkdir()
    rows = estate_rows(aps)
    return write_html_report(str(folder), estate_run(str(folder), rows), rows, "")


def measure(driver, page: str) -> dict[str, float]:
    """Milliseconds of the page's load and of each action, each action on a fresh load."""
    times = {}
    driver.get(Path(page).as_uri())
    times["load"] = driver.execute_async_script(NEXT_FRAME)
    for action in ACTIONS:
        driver.get(Path(page).as_uri())
        driver.execute_async_script(NEXT_FRAME)
        times[action] = driver.execute_async_script(ACTION, action)
    return times


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--aps", type=int, default=5000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--width", type=int, default=1400)
    args = parser.parse_args()

    base = Path(tempfile.mkdtemp(prefix="airtrace-page-bench-"))
    pages = {BASELINE_APS: write_page(base, BASELINE_APS), args.aps: write_page(base, args.aps)}
    for aps, page in pages.items():
        print(f"{aps:>5} APs: {os.path.getsize(page) / 1e6:.2f} MB")
    samples: dict[int, list[dict[str, float]]] = {aps: [] for aps in pages}
    driver = browser(args.width)
    try:
        for round_number, order in enumerate(orders(list(pages), args.rounds), 1):
            for aps in order:
                times = measure(driver, pages[aps])
                samples[aps].append(times)
                shown = ", ".join(f"{name} {ms:.0f}" for name, ms in times.items())
                print(f"round {round_number} {aps:>5} APs (ms): {shown}", flush=True)
    finally:
        driver.quit()
        shutil.rmtree(base, ignore_errors=True)
    print(f"\nmedians at {args.width} px wide (ms), and the ratio to the {BASELINE_APS}-AP page:")
    for name in ("load", *ACTIONS):
        small = statistics.median(t[name] for t in samples[BASELINE_APS])
        large = statistics.median(t[name] for t in samples[args.aps])
        print(
            f"  {name:<18} {BASELINE_APS} APs {small:7.1f}   {args.aps} APs {large:7.1f}"
            f"   ratio {large / small:5.1f}"
        )


if __name__ == "__main__":
    main()
