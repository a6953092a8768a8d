"""Charts: labelled axes, a legend naming every component, the temperatures on a second
axis, cuts marked and named; nothing covering or leaving the figure whatever the data, as
matplotlib's renderer lays it out; written as PNG and SVG; the profile; the command line."""

import itertools
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import matplotlib.image
import numpy as np
import pytest

import batchrect
from batchrect.result import CalculationSeries, Result
from conftest import SOURCE

LEGEND = [f"component {i}" for i in range(1, 8)] + ["component 8 (base component)", "component 9",
                                                    "component 10", "top-tray temperature"]


@pytest.fixture(scope="module")
def multi_cut(program, tmp_path_factory):
    folder = tmp_path_factory.mktemp("multi-cut")
    return batchrect.run(SOURCE / "examples" / "multi-cut", workdir=folder, program=program)


def legend_of(fig):
    (legend,) = [a.get_legend() for a in fig.axes if a.get_legend() is not None]
    return legend


def check_figure(fig, which_label, boundaries, still=False):
    ax, tax = fig.axes[0], fig.axes[-1]
    assert ax.get_xlabel() == "process time (min)"
    assert ax.get_ylabel() == f"{which_label} (mass %)"
    assert tax.get_ylabel() == ("temperature (°C)" if still else "top-tray temperature (°C)")
    legend = LEGEND + (["cube (still) temperature"] if still else [])
    assert [t.get_text() for t in legend_of(fig).get_texts()] == legend
    vertical = [line for line in ax.get_lines() if line.get_linestyle() == ":"]
    assert sorted(line.get_xdata()[0] for line in vertical) == boundaries


def test_receiver_plot_of_three_cuts_as_png_and_svg(multi_cut, tmp_path):
    fig = batchrect.plot(multi_cut)
    # Cuts of 150, 180 and 60 min: the second starts at 150, the third at 330.
    check_figure(fig, "receiver liquid", [150.0, 330.0])
    # The curves are the series: component 3 in the receiver over the heart cut.
    heart = multi_cut[2]
    curve = [line for line in fig.axes[0].get_lines() if line.get_color() and
             list(line.get_xdata()) == list(heart.time)][2]
    # ... from the first record at which the receiver holds more than its seed.
    held = heart.receiver >= batchrect.result.RECEIVER_TRACE_G
    assert not held[0] and held[1:].all()
    assert np.isnan(curve.get_ydata()[0])
    assert list(curve.get_ydata()[1:]) == list(heart.receiver_percent[1:, 2])
    png, svg = tmp_path / "chart.png", tmp_path / "chart.svg"
    fig.savefig(png)
    fig.savefig(svg)
    image = matplotlib.image.imread(png)
    assert image.shape[0] > 100 and image.shape[1] > 100
    assert ET.parse(svg).getroot().tag.endswith("svg")


@pytest.mark.parametrize("which, label", [("cube", "cube liquid"),
                                          ("vapour", "distillate (top-tray vapour)")])
def test_which_chooses_the_composition(default_run, which, label):
    fig = batchrect.plot(default_run, which=which)
    check_figure(fig, label, [], still=which == "cube")
    first = fig.axes[0].get_lines()[0]
    assert list(first.get_ydata()) == list(default_run[1].percent(which)[:, 0])


def synthetic(times, temperatures, names):
    """A result of calculations over the given (start, end) times, with top-tray
    temperatures in the given range, without running the program."""
    series = []
    for n, (start, end) in enumerate(times, start=1):
        t = np.linspace(start, end, 11)
        share = np.linspace(0.0, 1.0, 11)[:, None]
        percent = np.full((11, 10), 3.0) + share * np.arange(10)
        percent[:, 2] = 100.0 - percent.sum(axis=1) + percent[:, 2]
        series.append(CalculationSeries(
            calculation=n, time=t, cube=np.linspace(5000, 4000, 11), receiver=share[:, 0] * 900,
            top_temperature=np.linspace(*temperatures, 11), cube_percent=percent,
            receiver_percent=percent, vapour_percent=percent, is_final=np.arange(11) == 10))
    task = batchrect.read_task(SOURCE / "examples" / "multi-cut")
    task.calculations = [task.calculations[0].with_(name=name) for name in names]
    return Result(series=series, final_states=[], task=task)


def text_boxes(fig):
    """The extents, in display units, of every text the renderer draws: the title, the axis
    labels, the tick labels shown, the cut names and the legend (as one box)."""
    fig.canvas.draw()
    renderer = fig.canvas.get_renderer()
    texts = []
    for ax in fig.axes:
        if not ax.axison:
            continue
        texts += [ax.title, ax.xaxis.label, ax.yaxis.label, *ax.texts]
        for axis in (ax.xaxis, ax.yaxis):
            lo, hi = sorted(axis.get_view_interval())
            for tick in axis.get_major_ticks() + axis.get_minor_ticks():
                if lo <= tick.get_loc() <= hi:
                    texts += [tick.label1, tick.label2]
    boxes = {f"{t.get_text()!r} #{k}": t.get_window_extent(renderer)
             for k, t in enumerate(texts) if t.get_visible() and t.get_text().strip()}
    boxes["legend"] = legend_of(fig).get_window_extent(renderer)
    return boxes, fig.bbox


@pytest.mark.parametrize("times, temperatures, names", [
    # Wide right-hand tick labels (temperatures in the tens of thousands).
    ([(0, 600)], (12345.678, 98765.4321), ["one"]),
    # Long cut names, the last cut a sliver at the right edge, two starts close together.
    ([(0, 1000), (1000, 1004), (1004, 1990), (1990, 2000)], (78.0, 101.0),
     ["start-up at total reflux", "heads", "the heart cut, long", "tails at the right edge"]),
])
def test_nothing_covers_anything_or_leaves_the_figure(times, temperatures, names, tmp_path):
    result = synthetic(times, temperatures, names)
    for kwargs in ({}, {"which": "cube"}, {"log": True, "components": [1, 9]}):
        fig = batchrect.plot(result, title="A long title for a report " * 2, **kwargs)
        boxes, whole = text_boxes(fig)
        for name, box in boxes.items():
            assert whole.x0 <= box.x0 and box.x1 <= whole.x1 + 0.5, name
            assert whole.y0 <= box.y0 and box.y1 <= whole.y1 + 0.5, name
        for (a, p), (b, q) in itertools.combinations(boxes.items(), 2):
            assert not p.overlaps(q), (a, b)
        ax = fig.axes[0]
        cut_names = [t for t in ax.texts if t.get_visible()]
        shown = {t.get_text() for t in cut_names}
        # The sliver of 4 min gives way to the long cut beside it; one calculation alone
        # is not named.
        assert shown == ({names[0], names[2], names[3]} if len(names) > 1 else set())
        for t in cut_names:
            extent = t.get_window_extent()
            assert ax.bbox.x0 <= extent.x0 and extent.x1 <= ax.bbox.x1, t.get_text()
        fig.savefig(tmp_path / "chart.svg")


def test_options_subset_axis_and_title(multi_cut):
    fig = batchrect.plot(multi_cut, components=[3, 1], ylim=(0.0, 80.0), title="Heart")
    ax = fig.axes[0]
    assert ax.get_title() == "Heart" and ax.get_ylim() == (0.0, 80.0)
    assert [t.get_text() for t in legend_of(fig).get_texts()][:2] == ["component 3",
                                                                     "component 1"]
    assert batchrect.plot(multi_cut, log=True).axes[0].get_yscale() == "log"
    for bad in ({"components": [0]}, {"ylim": (5.0, 5.0)}, {"ylim": (0.0, 10.0), "log": True}):
        with pytest.raises(ValueError):
            batchrect.plot(multi_cut, **bad)


def test_cuts_are_named_after_their_calculations(multi_cut):
    named = batchrect.read_task(SOURCE / "examples" / "multi-cut")
    for c, name in zip(named.calculations, ["start-up", "heart", ""]):
        c.name = name
    result = Result(series=multi_cut.series, final_states=[], task=named)
    labels = [t.get_text() for t in batchrect.plot(result).axes[0].texts]
    assert labels == ["start-up", "heart", "calculation 3"]


def test_profile_chart_is_the_profile(program, tmp_path):
    result = batchrect.run(SOURCE / "examples" / "default", profile=True, program=program)
    fig = batchrect.plot_profile(result, 300.0, components=[3, 8], vapour=True)
    temperature, composition = fig.axes[0], fig.axes[1]
    profile = result.profile(300.0)
    assert profile.time == 300.0 and list(profile.stage) == [1, 2, 3, 4, 5]
    line = temperature.get_lines()[0]
    assert list(line.get_xdata()) == list(profile.temperature)
    assert list(line.get_ydata()) == [1, 2, 3, 4, 5]
    third = composition.get_lines()[0]
    assert list(third.get_xdata()) == list(profile.liquid_percent[:, 2])
    assert "300.0 min" in fig._suptitle.get_text()
    fig.savefig(tmp_path / "profile.png")


def test_plot_into_given_axes(default_run):
    import matplotlib.pyplot as plt
    fig, (left, right) = plt.subplots(1, 2)
    assert batchrect.plot(default_run, ax=right, components=[3, 8], temperature=False) is fig
    assert [t.get_text() for t in right.get_legend().get_texts()] == [
        "component 3", "component 8 (base component)"]
    assert not left.get_lines()


def test_unknown_which_is_refused(default_run):
    with pytest.raises(ValueError, match="receiver"):
        batchrect.plot(default_run, which="distillate")


def plot_command(folder, out, *options):
    return subprocess.run([sys.executable, "-m", "batchrect", "plot", str(folder), "-o", str(out),
                           *options], cwd=SOURCE / "python", capture_output=True, text=True)


@pytest.mark.parametrize("which", ["receiver", "cube"])
def test_plot_command_line_draws_the_figure_plot_draws(multi_cut, tmp_path, which):
    out, own = tmp_path / "command.png", tmp_path / "own.png"
    done = plot_command(multi_cut.folder, out, "--which", which, "--dpi", "50")
    assert done.returncode == 0, done.stderr
    fig = batchrect.plot(multi_cut, which=which)
    fig.savefig(own, dpi=50)
    width, height = fig.get_size_inches() * 50
    command, drawn = matplotlib.image.imread(out), matplotlib.image.imread(own)
    assert command.shape[:2] == (round(height), round(width))
    assert (command == drawn).all()


@pytest.mark.parametrize("suffix, size", [
    (".svg", re.compile(rb'<svg [^>]*width="([0-9.]+)pt" height="([0-9.]+)pt"')),
    (".pdf", re.compile(rb"/MediaBox \[ *0 0 ([0-9.]+) ([0-9.]+) *\]"))])
def test_plot_command_line_writes_the_figure_at_its_size_in_points(multi_cut, tmp_path, suffix, size):
    out = tmp_path / f"chart{suffix}"
    done = plot_command(multi_cut.folder, out)
    assert done.returncode == 0, done.stderr
    found = size.search(out.read_bytes())
    assert found, out.read_bytes()[:400]
    width, height = batchrect.plot(multi_cut).get_size_inches() * 72
    assert (float(found[1]), float(found[2])) == pytest.approx((width, height), abs=0.01)


@pytest.mark.parametrize("folder, says",
                         [("", "no table"), ("nowhere", "nowhere: no such folder")])
def test_plot_command_line_without_a_table(tmp_path, folder, says):
    done = plot_command(tmp_path / folder, "x.png")
    assert done.returncode == 1
    assert says in done.stderr
