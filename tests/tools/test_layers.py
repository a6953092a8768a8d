"""tools/layers.py: the folders of src/ include only from folders below them."""

import importlib.util
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
module_spec = importlib.util.spec_from_file_location("layers", SOURCE / "tools" / "layers.py")
layers = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(layers)


def test_no_include_runs_from_a_lower_folder_up():
    assert [f"{path.relative_to(SOURCE)} includes {other}/" for _, other, path in layers.upward(SOURCE / "src")] == []


def test_every_folder_of_src_has_its_layer():
    folders = {p.name for p in (SOURCE / "src").iterdir() if p.is_dir()}
    assert folders == set(layers.LAYER)


def test_an_include_upwards_is_found(tmp_path):
    (tmp_path / "textio").mkdir()
    (tmp_path / "textio" / "channel.h").write_text('#include "run/run_state.h"\n#include "textio/value.h"\n')
    (tmp_path / "run").mkdir()
    (tmp_path / "run" / "run.cpp").write_text('#include "textio/channel.h"\n')
    assert [(room, other) for room, other, _ in layers.upward(tmp_path)] == [("textio", "run")]
