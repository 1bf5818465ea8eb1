#!/usr/bin/env python3
"""The bot skill sweep: whole headless matches (`zintar sim --json`) over many seeds on both maps.

With the autopilot player it reports, per skill level and map, the player's kills, deaths and kills per
death (total kills over total deaths); bots-only it reports how often Blue wins at each level it is asked
for. Matches run in parallel, one process each.

    bench/skill/sweep.py [--zintar build/src/app/zintar] [--seeds 20] [--jobs 4]
                         [--skills easy,normal,hard] [--bots-only-skills normal] [--json FILE]

Not part of the test suite: a full sweep is about 160 matches, a few minutes of CPU.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys


def run_match(zintar, map_index, seed, skill, bots_only):
    cmd = [zintar, "sim", "--json", "--map", str(map_index), "--seed", str(seed), "--skill", skill]
    if bots_only:
        cmd.append("--bots-only")
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed ({out.returncode}): {out.stderr[-400:]}")
    return json.loads(out.stdout)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--zintar", default="build/src/app/zintar")
    ap.add_argument("--seeds", type=int, default=20)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=max(1, min(4, (os.cpu_count() or 2) // 2)))
    ap.add_argument("--skills", default="easy,normal,hard", help="levels played with the autopilot player")
    ap.add_argument("--bots-only-skills", default="normal", help="levels played bots-only ('' for none)")
    ap.add_argument("--maps", default="1,2")
    ap.add_argument("--json", help="also write every match's result to this file")
    args = ap.parse_args()

    maps = [int(m) for m in args.maps.split(",") if m]
    seeds = range(args.first_seed, args.first_seed + args.seeds)
    jobs = []
    for skill in [s for s in args.skills.split(",") if s]:
        jobs += [(m, s, skill, False) for m in maps for s in seeds]
    for skill in [s for s in args.bots_only_skills.split(",") if s]:
        jobs += [(m, s, skill, True) for m in maps for s in seeds]

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run_match, args.zintar, *job): job for job in jobs}
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            job = futures[future]
            results.append({"job": job, "result": future.result()})
            print(f"\r{done}/{len(jobs)} matches", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    player_rows = {}
    bots_rows = {}
    for entry in results:
        map_index, seed, skill, bots_only = entry["job"]
        r = entry["result"]
        if bots_only:
            row = bots_rows.setdefault((skill, map_index), {"matches": 0, "blue": 0, "clock": 0, "seconds": 0.0})
            row["matches"] += 1
            row["blue"] += 1 if r["winner"] == 0 else 0
            row["clock"] += 1 if r["end"] == "clock" else 0
            row["seconds"] += r["seconds"]
            continue
        player = next(f for f in r["fighters"] if f["type"] == "player")
        row = player_rows.setdefault((skill, map_index), {"matches": 0, "kills": 0, "deaths": 0, "blue": 0,
                                                          "seconds": 0.0, "hits": 0, "shots": 0, "heads": 0})
        row["matches"] += 1
        row["kills"] += player["kills"]
        row["deaths"] += player["deaths"]
        row["blue"] += 1 if r["winner"] == 0 else 0
        row["seconds"] += r["seconds"]
        row["shots"] += r["shots"]
        row["hits"] += r["hits"]
        row["heads"] += r["headshots"]

    def kd(k, d):
        return f"{k / d:.2f}" if d else "inf"

    if player_rows:
        print("With the autopilot player (Blue):")
        print("| Skill | Map | Matches | Player kills | Player deaths | Kills per death | Blue wins | "
              "Mean length (s) | Bot hit rate | Head shots of hits |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for skill in [s for s in args.skills.split(",") if s]:
            total = {"matches": 0, "kills": 0, "deaths": 0, "blue": 0, "seconds": 0.0, "hits": 0, "shots": 0,
                     "heads": 0}
            for m in maps:
                row = player_rows.get((skill, m))
                if not row:
                    continue
                for k in total:
                    total[k] += row[k]
                print(f"| {skill} | {m} | {row['matches']} | {row['kills']} | {row['deaths']} | "
                      f"{kd(row['kills'], row['deaths'])} | {row['blue']} | {row['seconds'] / row['matches']:.0f} | "
                      f"{row['hits'] / max(row['shots'], 1):.0%} | {row['heads'] / max(row['hits'], 1):.0%} |")
            if total["matches"]:
                print(f"| **{skill}** | both | {total['matches']} | {total['kills']} | {total['deaths']} | "
                      f"**{kd(total['kills'], total['deaths'])}** | {total['blue']} | "
                      f"{total['seconds'] / total['matches']:.0f} | {total['hits'] / max(total['shots'], 1):.0%} | "
                      f"{total['heads'] / max(total['hits'], 1):.0%} |")
    if bots_rows:
        print("\nBots only:")
        print("| Skill | Map | Matches | Blue wins | Blue share | Ended by the clock | Mean length (s) |")
        print("|---|---|---|---|---|---|---|")
        for skill in [s for s in args.bots_only_skills.split(",") if s]:
            total = {"matches": 0, "blue": 0, "clock": 0, "seconds": 0.0}
            for m in maps:
                row = bots_rows.get((skill, m))
                if not row:
                    continue
                for k in total:
                    total[k] += row[k]
                print(f"| {skill} | {m} | {row['matches']} | {row['blue']} | {row['blue'] / row['matches']:.0%} | "
                      f"{row['clock']} | {row['seconds'] / row['matches']:.0f} |")
            if total["matches"]:
                print(f"| **{skill}** | both | {total['matches']} | {total['blue']} | "
                      f"**{total['blue'] / total['matches']:.0%}** | {total['clock']} | "
                      f"{total['seconds'] / total['matches']:.0f} |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f)


if __name__ == "__main__":
    main()
