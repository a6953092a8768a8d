"""A local web application for planning a batch: the column, the charge and the cuts in
forms, runs with their progress, charts, the cut report and downloads, and comparisons of a
plan at a few values of one variable. ``python3 -m batchrect serve`` starts it."""

from .app import Settings, create_app
from .server import serve

__all__ = ["Settings", "create_app", "serve"]
