"""Moving about the real viewer as a reader does: the contents pane's key,
hiding and showing the side panes, following a link with the pointer, back
and forward, and zooming out and in to the limits the README promises
("zoom, 50 % to 300 %", stored in per cent under [Window] Zoom)."""

import unittest

import harness
from a11y_support import A11yViewerCase
from viewer_support import title_of

FRONT_PAGE = title_of(1000)
ZOOM_LIMITS = ("50", "300")


def first_underline(image, left):
    """(x, y) of the middle of the first underlined run of text right of
    left, top to bottom: a thin horizontal line of one coloured (not grey)
    pixel colour, as links are drawn."""
    width, height, rows = image
    for y in range(1, height - 1):
        row = rows[y]
        x = left
        while x < width:
            colour = row[x]
            end = x
            while end < width and row[end] == colour:
                end += 1
            saturated = max(colour) - min(colour) > 60
            thin = rows[y - 1][(x + end) // 2] != colour and rows[y + 1][(x + end) // 2] != colour
            if end - x >= 30 and saturated and thin:
                return (x + end) // 2, y
            x = end
    return None


class NavigationTest(A11yViewerCase):

    def showing(self, nodes, role, name):
        return [n for n in nodes if n["role"] == role and n["name"] == name
                and "showing" in n["states"]]

    def test_contents_key_and_f9(self):
        # The index shown when the viewer last closed, so the contents have
        # to come back by their key.
        viewer, win = self.open_viewer(1108)
        harness.press(win, "ctrl+shift+i")
        self.wait_nodes(viewer, role="list", name="Index entries")
        self.close_viewer(viewer, win)
        self.assertNotEqual(self.state()["Window"].get("Pane"), "contents")
        viewer, win = self.open_viewer(1108)
        self.wait_nodes(viewer, role="list", name="Index entries")

        harness.press(win, "ctrl+shift+c")
        self.wait_nodes(viewer, role="tree", name="Contents", states=("showing", "focused"))
        # The keys work in the tree: its first entry is the newsletter's front page.
        harness.press(win, "Home", "Return")
        self.wait_title(win, FRONT_PAGE)

        # F9 hides the side panes and shows them again; the page stays.
        for shown in (False, True):
            with self.subTest(panes_shown=shown):
                harness.press(win, "F9")
                self.wait_tree(viewer, lambda nodes: bool(
                    self.showing(nodes, "filler", "Side panes")) == shown,
                    "the side panes to be %s" % ("shown" if shown else "hidden"))
                harness.screenshot(win, "viewer-side-panes-%s" % ("shown" if shown else "hidden"))
                self.assertEqual(harness.window_name(win), FRONT_PAGE)
        # Shown again with the pane they had, which is the one kept.
        self.wait_nodes(viewer, role="tree", name="Contents")
        self.close_viewer(viewer, win)
        self.assertEqual(self.state()["Window"].get("Pane"), "contents")

    def test_link_click_then_back_and_forward(self):
        viewer, win = self.open_viewer(1000)
        image = self.page_image(win, "viewer-front-page-links")
        # Right of the side panes: the page's first link leads to the new issue.
        _, _, width, _ = harness.window_geometry(win)
        link = first_underline(image, width // 3)
        self.assertIsNotNone(link, "no underlined link on the front page")
        harness.click_at(win, link[0], link[1] - 4)
        self.wait_title(win, title_of(1107))

        # (key, title afterwards, Back offered, Forward offered): Back and
        # Forward walk the history both ways; neither goes past its end.
        steps = [("alt+Left", FRONT_PAGE, False, True),
                 ("alt+Right", title_of(1107), True, False),
                 ("alt+Left", FRONT_PAGE, False, True),
                 ("alt+Left", FRONT_PAGE, False, True),
                 ("alt+Right", title_of(1107), True, False),
                 ("alt+Right", title_of(1107), True, False)]
        for key, title, back, forward in steps:
            with self.subTest(key=key, title=title):
                harness.press(win, key)
                self.wait_title(win, title)
                # The tool bar's buttons say what the next press can do.
                self.wait_tree(viewer, lambda nodes: [
                    "enabled" in n["states"] for name in ("Back", "Forward")
                    for n in self.showing(nodes, "push button", name)] == [back, forward],
                    "Back %s and Forward %s" % (back, forward))

    def zoom_to_the_limit(self, win, key, limit):
        """Presses key until the stored zoom reaches limit; the values passed
        on the way, in order."""
        seen = [self.state().get("Window", {}).get("Zoom", "100")]
        for _ in range(40):
            if seen[-1] == limit:
                break
            harness.press(win, key)
            seen.append(harness.wait_until(
                lambda: (lambda z: z if z != seen[-1] else None)(
                    self.state().get("Window", {}).get("Zoom")),
                30, message="%s to change the stored zoom from %s" % (key, seen[-1])))
        self.assertEqual(seen[-1], limit, seen)
        return seen

    def test_zoom_out_and_in_stops_at_the_limits(self):
        viewer, win = self.open_viewer(1108)
        plain = self.page_image(win, "viewer-zoom-plain")
        low, high = ZOOM_LIMITS
        for key, back_key, limit in (("ctrl+minus", "ctrl+plus", low),
                                     ("ctrl+plus", "ctrl+minus", high)):
            with self.subTest(key=key, limit=limit):
                seen = self.zoom_to_the_limit(win, key, limit)
                # Every step a whole per cent, each one further out (in).
                values = [int(v) for v in seen]
                self.assertEqual(values, sorted(values, reverse=(key == "ctrl+minus")))
                self.assertEqual(len(set(values)), len(values))
                at_limit = self.page_image(win, "viewer-zoom-" + limit)
                self.assertNotEqual(at_limit[2], plain[2])
                # More presses go no further: one press back lands on the
                # step before the limit, not on the limit or beyond it.
                harness.press(win, key, key, key, back_key)
                harness.wait_until(lambda: self.state()["Window"].get("Zoom") != limit, 30,
                                   message="%s to leave the limit" % back_key)
                self.assertEqual(self.state()["Window"]["Zoom"], seen[-2])
        # The page read at the limits is still the same topic.
        self.assertEqual(harness.window_name(win), title_of(1108))


if __name__ == "__main__":
    unittest.main()
