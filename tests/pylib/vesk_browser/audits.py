"""The web's own audits of the page, from npm (tests/web/audit/package.json and its lock, installed
by the web build with `npm ci` into the build folder's audit/node_modules, whose path is in
VESK_AUDIT_MODULES): Lighthouse, run on Debian's Chromium (CHROME_PATH), axe-core, evaluated
in a page of the tests' own Chromium client, and html-validate on the page's files. None
downloads a browser.

Shared by the tests (accessibility, best practices, search engines; axe) and the benchmark
(performance, which depends on the machine's load).
"""
import json
import os
import subprocess

from .chromium import CHROMIUM

MODULES = os.environ.get("VESK_AUDIT_MODULES", "")
NODE = os.environ.get("VESK_NODE", "node")


def lighthouse(url, profile, categories):
    """Lighthouse's report (a dict) of `url` on the "mobile" or "desktop" profile."""
    command = [NODE, os.path.join(MODULES, "lighthouse", "cli", "index.js"), url,
               "--output=json", "--output-path=stdout", "--quiet",
               "--only-categories=" + ",".join(categories),
               "--chrome-flags=--headless=new --no-sandbox --disable-gpu"]
    if profile == "desktop":
        command.append("--preset=desktop")
    done = subprocess.run(command, capture_output=True, text=True, timeout=300,
                          env={**os.environ, "CHROME_PATH": CHROMIUM})
    if done.returncode != 0:
        raise RuntimeError(f"lighthouse failed: {done.stderr[-2000:]}")
    return json.loads(done.stdout)


def scores(report):
    """Each category's score out of 100, and the audits that cost it points."""
    result = {}
    for name, category in report["categories"].items():
        lost = [ref["id"] for ref in category["auditRefs"] if ref["weight"] > 0
                and report["audits"][ref["id"]]["score"] not in (None, 1)]
        result[name] = (round(category["score"] * 100), lost)
    return result


def axe(browser):
    """What axe-core finds wrong in the page the browser shows: (rule, targets) for each
    violation."""
    with open(os.path.join(MODULES, "axe-core", "axe.min.js"), encoding="utf-8") as f:
        browser.js(f.read())
    found = browser.js("axe.run(document).then((r) => r.violations.map((v) => "
                       "[v.id, v.nodes.map((n) => n.target.join(' '))]))")
    return [tuple(v) for v in found]


def html_validate(paths):
    """What html-validate finds in the HTML files `paths` with its recommended rules:
    (file, line, rule, message) for each finding."""
    command = [NODE, os.path.join(MODULES, "html-validate", "bin", "html-validate.mjs"),
               "--preset=recommended", "--formatter=json", *paths]
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode not in (0, 1) or not done.stdout.strip():
        raise RuntimeError(f"html-validate failed: {done.stderr[-2000:]}")
    return [(os.path.basename(result["filePath"]), message["line"], message["ruleId"],
             message["message"])
            for result in json.loads(done.stdout) for message in result["messages"]]
