#!/usr/bin/env python3
"""Draws the balance report from the results of `beadline balance`.

Usage: balance-report.py RESULTS.json OUT_DIR

Writes survival.png, score.png, winrate.png and index.html into OUT_DIR. Needs matplotlib
(Debian's python3-matplotlib, installed by scripts/setup).
"""
import html
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SKILL_COLOURS = {"novice": "#ff8c42", "casual": "#2ec4b6", "expert": "#9b5de5"}


def colour(skill, i):
    return SKILL_COLOURS.get(skill, plt.rcParams["axes.prop_cycle"].by_key()["color"][i % 10])


def grouped(results):
    levels, skills = [], []
    for r in results["runs"]:
        if r["level"] not in levels:
            levels.append(r["level"])
        if r["skill"] not in skills:
            skills.append(r["skill"])
    return levels, skills


def box_chart(results, key, ylabel, title, path, cap=None):
    levels, skills = grouped(results)
    fig, ax = plt.subplots(figsize=(10, 5.2), dpi=100)
    width = 0.8 / max(1, len(skills))
    for i, skill in enumerate(skills):
        data, positions = [], []
        for j, level in enumerate(levels):
            values = [r[key] for r in results["runs"] if r["level"] == level and r["skill"] == skill]
            if values:
                data.append(values)
                positions.append(j + (i - (len(skills) - 1) / 2) * width)
        if not data:
            continue
        parts = ax.boxplot(data, positions=positions, widths=width * 0.85, patch_artist=True,
                           showfliers=True, medianprops={"color": "black"})
        for box in parts["boxes"]:
            box.set_facecolor(colour(skill, i))
            box.set_alpha(0.85)
        ax.plot([], [], color=colour(skill, i), linewidth=8, label=skill)
    if cap:
        ax.axhline(cap, color="grey", linestyle=":", linewidth=1)
        ax.text(len(levels) - 0.5, cap, " cap", va="bottom", ha="right", color="grey")
    ax.set_xticks(range(len(levels)))
    ax.set_xticklabels(levels)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.grid(axis="y", alpha=0.3)
    ax.legend(title="skill", loc="upper left")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def win_chart(results, path):
    levels, skills = grouped(results)
    summary = {(s["level"], s["skill"]): s for s in results["summary"]}
    fig, ax = plt.subplots(figsize=(10, 4.6), dpi=100)
    width = 0.8 / max(1, len(skills))
    for i, skill in enumerate(skills):
        xs, ys = [], []
        for j, level in enumerate(levels):
            s = summary.get((level, skill))
            if s:
                xs.append(j + (i - (len(skills) - 1) / 2) * width)
                ys.append(100.0 * s["winRate"])
        ax.bar(xs, ys, width=width * 0.9, color=colour(skill, i), label=skill)
    ax.axhline(50, color="grey", linestyle=":", linewidth=1)
    ax.set_ylim(0, 105)
    ax.set_xticks(range(len(levels)))
    ax.set_xticklabels(levels)
    ax.set_ylabel("levels won (%)")
    ax.set_title("Win rate per level and skill")
    ax.grid(axis="y", alpha=0.3)
    ax.legend(title="skill")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def page(results, out_dir):
    rows = []
    for s in results["summary"]:
        loss = s["lossPointSeconds"]
        rows.append(
            "<tr><td>{}</td><td>{}</td><td>{}</td><td>{:.0f}%</td><td>{:.1f}</td><td>{}</td>"
            "<td>{:.0f}</td><td>{}</td></tr>".format(
                html.escape(s["level"]), html.escape(s["skill"]), s["runs"], 100 * s["winRate"],
                s["medianSurvivalSeconds"], "-" if loss is None else "{:.1f}".format(loss),
                s["medianScore"], s["cut"]))
    skills = "".join(
        "<li><b>{}</b>: aim error {}&deg;, reaction {} s &plusmn; {} s, other ball {:.0f}%</li>".format(
            html.escape(k["name"]), k["aimErrorDegrees"], k["reactionSeconds"],
            k["reactionSpread"], 100 * k["mistakeChance"]) for k in results["skills"])
    text = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Beadline balance report</title>
<style>
body {{ font-family: DejaVu Sans, sans-serif; background: #10142b; color: #fff; margin: 2em; }}
h1, h2 {{ color: #ffc93c; }}
table {{ border-collapse: collapse; }}
td, th {{ padding: 0.3em 0.8em; border-bottom: 1px solid #4a56a0; text-align: right; }}
td:first-child, td:nth-child(2), th {{ text-align: left; }}
img {{ background: #fff; border-radius: 8px; margin: 0.5em 0; max-width: 100%; }}
</style></head><body>
<h1>Beadline balance report</h1>
<p>{runs} runs: {per} per level and skill from seed {seed}, each cut at {cap:.0f} s of game time.
Survival is the game time from the start of a run to its loss, its win or the cut.
The loss point is the median survival of the runs that were lost.</p>
<h2>Skills</h2><ul>{skills}</ul>
<h2>Win rate</h2><img src="winrate.png" alt="win rate per level and skill">
<h2>Survival</h2><img src="survival.png" alt="survival time per level and skill">
<h2>Score</h2><img src="score.png" alt="score per level and skill">
<h2>Figures</h2>
<table><tr><th>level</th><th>skill</th><th>runs</th><th>won</th><th>median survival (s)</th>
<th>loss point (s)</th><th>median score</th><th>cut</th></tr>
{rows}
</table>
<p>Every run: <a href="results.json">results.json</a>.</p>
</body></html>
""".format(runs=len(results["runs"]), per=results["runsPerLevelAndSkill"],
           seed=results["firstSeed"], cap=results["maxSeconds"], skills=skills,
           rows="\n".join(rows))
    with open(os.path.join(out_dir, "index.html"), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        results = json.load(f)
    out_dir = sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    cap = results.get("maxSeconds")
    box_chart(results, "survivalSeconds", "survival (s of game time)",
              "Survival time per level and skill", os.path.join(out_dir, "survival.png"), cap)
    box_chart(results, "score", "score", "Score per level and skill",
              os.path.join(out_dir, "score.png"))
    win_chart(results, os.path.join(out_dir, "winrate.png"))
    page(results, out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
