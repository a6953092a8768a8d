"""Charts: labelled axes, a legend naming every component, the top-tray temperature on a
second axis, calculations marked; written as PNG and SVG; and the plot command line."""

import subprocess
import sys
import xml.etree.ElementTree as ET

import matplotlib.image
import pytest

import batchrect
from conftest import SOURCE

LEGEND = [f"component {i}" for i in range(1, 8)] + ["component 8 (base component)", "component 9",
                                                    "component 10", "top-tray temperature"]


@pytest.fixture(scope="module")
def multi_cut(program, tmp_path_factory):
    folder = tmp_path_factory.mktemp("multi-cut")
    return batchrect.run(SOURCE / "examples" / "multi-cut", workdir=folder, program=program)


def check_figure(fig, which_label, boundaries):
    ax, tax = fig.axes
    assert ax.get_xlabel() == "process time (min)"
    assert ax.get_ylabel() == f"{which_label} (mass %)"
    assert tax.get_ylabel() == "top-tray temperature (°C)"
    assert [t.get_text() for t in ax.get_legend().get_texts()] == LEGEND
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
    assert list(curve.get_ydata()) == list(heart.receiver_percent[:, 2])
    png, svg = tmp_path / "chart.png", tmp_path / "chart.svg"
    fig.savefig(png)
    fig.savefig(svg)
    image = matplotlib.image.imread(png)
    assert image.shape[0] > 100 and image.shape[1] > 100
    assert ET.parse(svg).getroot().tag.endswith("svg")


@pytest.mark.parametrize("which, label", [("cube", "cube liquid"), ("vapour", "top-tray vapour")])
def test_which_chooses_the_composition(default_run, which, label):
    fig = batchrect.plot(default_run, which=which)
    check_figure(fig, label, [])
    first = fig.axes[0].get_lines()[0]
    assert list(first.get_ydata()) == list(default_run[1].percent(which)[:, 0])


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


@pytest.mark.parametrize("suffix, magic",
                         [(".png", b"\x89PNG"), (".svg", b"<?xml"), (".pdf", b"%PDF")])
def test_plot_command_line(multi_cut, tmp_path, suffix, magic):
    out = tmp_path / f"chart{suffix}"
    done = subprocess.run([sys.executable, "-m", "batchrect", "plot", str(multi_cut.folder),
                           "-o", str(out)], cwd=SOURCE / "python", capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert out.read_bytes().startswith(magic)


@pytest.mark.parametrize("folder, says",
                         [("", "no table"), ("nowhere", "nowhere: no such folder")])
def test_plot_command_line_without_a_table(tmp_path, folder, says):
    done = subprocess.run([sys.executable, "-m", "batchrect", "plot", str(tmp_path / folder),
                           "-o", "x.png"], cwd=SOURCE / "python", capture_output=True, text=True)
    assert done.returncode == 1
    assert says in done.stderr
