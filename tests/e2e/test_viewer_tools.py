"""The real viewer's reading tools and what it remembers between starts:
zoom, the last topic read, the window's place, and pages that stay readable
on a dark desktop."""

import os
import re
import unittest

import harness
import viewer_support
from viewer_support import ViewerTestCase, title_of

NAMESPACE = "com.brindlecote.hexlore.newsletter"
# Where the page is when the window has the size and split written below:
# right of the panes, under the menus and the tool bar, inside the scroll bars.
WINDOW = {"Width": "960", "Height": "680", "Split": "240 716", "Pane": "contents"}
PAGE = (262, 80, 920, 660)  # left, top, right, bottom in the client area
# A heading's line at 100 %, with room to spare; pictures are taller.
TALLEST_LINE = 64


class ViewerToolsTest(ViewerTestCase):

    def page_region(self, image):
        width, height, rows = image
        left, top, right, bottom = PAGE
        return [row[left:min(right, width)] for row in rows[top:min(bottom, height)]]

    def test_zoom_is_kept_across_a_restart(self):
        harness.write_settings(self.state_file, {"Window": dict(WINDOW)})
        viewer = self.start_viewer(*self.topic(1107))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1107))
        plain = self.page_region(self.page_image(win, "viewer-zoom-100"))
        harness.press(win, "ctrl+plus")
        harness.press(win, "ctrl+equal")
        harness.wait_until(lambda: self.state().get("Window", {}).get("Zoom") == "125", 20,
                           message="the zoom to be stored")
        zoomed = self.page_region(self.page_image(win, "viewer-zoom-125"))
        self.assertNotEqual(zoomed, plain)
        self.close_viewer(viewer, win)

        again = self.start_viewer(*self.topic(1107))
        win = self.viewer_window(again)
        self.wait_title(win, title_of(1107))
        self.assertEqual(self.page_region(self.page_image(win, "viewer-zoom-restarted")), zoomed)
        harness.press(win, "ctrl+0")
        harness.wait_until(lambda: self.state()["Window"].get("Zoom") == "100", 20,
                           message="actual size to be stored")
        # Ctrl and the wheel zoom as well.
        _, _, width, height = harness.window_geometry(win)
        gx, gy, _, _ = harness.window_geometry(win)
        harness.move_pointer(gx + 600, gy + 300)
        harness.run(["xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl"])
        harness.wait_until(lambda: self.state()["Window"].get("Zoom") == "110", 20,
                           message="Ctrl+wheel to zoom in")

    def test_whole_file_opens_the_last_topic_read(self):
        viewer = self.start_viewer(*self.topic(1108))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        # Home is the first topic; Back returns.
        harness.press(win, "alt+Home")
        self.wait_title(win, title_of(1000))
        harness.press(win, "alt+Left")
        self.wait_title(win, title_of(1108))
        self.close_viewer(viewer, win)
        self.assertEqual(self.state()["LastTopics"][NAMESPACE], "/hexlore/ringbuffer.html")

        # A cold start for the whole file: where the reader left off.
        viewer = self.start_viewer("--", self.help_file)
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        self.close_viewer(viewer, win)

        # A topic request always shows its topic; a running viewer asked for
        # the whole file keeps the topic it shows.
        viewer = self.start_viewer(*self.topic(1166))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1166))
        self.forward("--", self.help_file)
        self.assertEqual(harness.window_name(win), title_of(1166))
        self.close_viewer(viewer, win)

        # A page the file no longer has: the first topic.
        harness.write_settings(self.state_file, {"LastTopics": {NAMESPACE: "/hexlore/gone.html"}})
        viewer = self.start_viewer("--", self.help_file)
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1000))

    def test_geometry_is_restored(self):
        self.start_window_manager()
        viewer = self.start_viewer(*self.topic(1107))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1107))
        harness.run(["xdotool", "windowsize", "--sync", str(win), "700", "520"])
        harness.run(["xdotool", "windowmove", "--sync", str(win), "140", "90"])
        harness.wait_until(lambda: harness.window_geometry(win)[2:] == (700, 520), 20,
                           message="the window to take its new size")
        placed = harness.window_geometry(win)
        self.close_viewer(viewer, win)

        viewer = self.start_viewer(*self.topic(1107))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1107))
        harness.screenshot(win, "viewer-geometry-restored")
        harness.wait_until(lambda: harness.window_geometry(win) == placed, 20,
                           message="the window at %r (is at %r)"
                                   % (placed, harness.window_geometry(win)))
        self.close_viewer(viewer, win)

        # Stored on a screen that is gone: centred on the one there is.
        state = self.state()
        state["Window"].update({"Left": "4000", "Top": "3000"})
        harness.write_settings(self.state_file, state)
        viewer = self.start_viewer(*self.topic(1107))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1107))
        root = harness.run(["xwininfo", "-root"]).stdout
        screen_w = int(harness.re.search(r"Width:\s+(\d+)", root).group(1))
        screen_h = int(harness.re.search(r"Height:\s+(\d+)", root).group(1))
        x, y, w, h = harness.window_geometry(win)
        self.assertEqual((w, h), (700, 520))
        self.assertLess(abs(x + w / 2 - screen_w / 2), 40, (x, y, w, h))
        self.assertLess(abs(y + h / 2 - screen_h / 2), 40, (x, y, w, h))

    def test_pages_stay_readable_on_a_dark_desktop(self):
        plugins = os.path.join(harness.BIN_DIR, "..", "tests", "plugins")
        self.assertTrue(os.path.isdir(os.path.join(plugins, "styles")), plugins)
        env = dict(self.env, QT_PLUGIN_PATH=os.path.abspath(plugins),
                   QT_STYLE_OVERRIDE="hexlore-dark")
        harness.write_settings(self.state_file, {"Window": dict(WINDOW, Left="0", Top="0")})
        viewer = self.start_viewer(*self.topic(1107), env=env)
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1107))
        # The desktop is dark indeed: the window around the page is.
        image = self.page_image(win, "viewer-dark-desktop")
        self.assertLess(viewer_support.luminance(image[2][PAGE[1]][120]), 0.1)

        missing = os.path.join(self.root, "nosuch.bch")
        requests = [(self.topic(c), title_of(c), "topic-%d" % c)
                    for c in viewer_support.TITLES]
        requests += [(self.topic(4242), "Topic not found" + viewer_support.NEWSLETTER,
                      "topic-not-found"),
                     (self.topic(1107, missing), "Cannot find the help file - nosuch.bch",
                      "file-not-found")]
        previous = self.page_region(image)
        for arguments, title, name in requests:
            with self.subTest(name):
                self.forward(*arguments)
                self.wait_title(win, title)
                # Topics may share a title (1166 and 1167: a page, and a place
                # further down it), so the title alone does not tell that the
                # page asked for is shown: it is once the page has changed.
                page = harness.wait_until(
                    lambda: (lambda p: p if p != previous else None)(
                        self.page_region(self.page_image(win, "viewer-dark-" + name))),
                    20, message="the page of %s to replace the one before" % name)
                self.assert_readable(page)
                previous = page

    def assert_readable(self, page):
        """Every line of text (a band of rows with anything on the sheet) has
        a pixel of at least 4.5:1 against the sheet: glyphs' edges are
        smoothed, their cores carry the text's colour. Bands taller than any
        line of text are the newsletter's pictures, whose colours are their
        own."""
        counts = {}
        for row in page:
            for pixel in row:
                counts[pixel] = counts.get(pixel, 0) + 1
        sheet = max(counts, key=counts.get)
        ratio = {colour: viewer_support.contrast(colour, sheet) for colour in counts}
        bands, current = [], None
        for y, row in enumerate(page):
            best = max(ratio[p] for p in row)
            if best > 1.05:
                current = current or {"top": y, "best": 0}
                current["best"] = max(current["best"], best)
            elif current:
                current["bottom"] = y
                bands.append(current)
                current = None
        if current:
            current["bottom"] = len(page)
            bands.append(current)
        lines = [b for b in bands if b["bottom"] - b["top"] <= TALLEST_LINE]
        # Lines of a paragraph merge into one band where descenders meet the
        # next line's ascenders, so an error page's few lines may be two.
        self.assertGreaterEqual(len(lines), 2, "hardly any text on the page: %r" % bands)
        weak = [(b["top"], round(b["best"], 2)) for b in lines if b["best"] < 4.5]
        self.assertEqual(weak, [], "lines below 4.5:1 against the sheet %r" % (sheet,))


    def test_window_shows_the_hexlore_icon_and_names_its_desktop_entry(self):
        viewer = self.start_viewer(*self.topic(1107))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1107))
        # The Hexlore icon at both of its sizes, for title bars and task bars.
        icon = harness.run(["xprop", "-id", str(win), "_NET_WM_ICON"]).stdout
        sizes = set(re.findall(r"Icon \((\d+) x (\d+)\)", icon))
        self.assertEqual(sizes, {("32", "32"), ("64", "64")}, icon[:200])
        # The viewer's installed entry matches its window class, and shows
        # the same icon as the launcher's.
        entries = os.path.join(harness.SOURCE_DIR, "packaging")
        with open(os.path.join(entries, "com.brindlecote.Hexlore.Help.desktop.in")) as f:
            viewer_entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        with open(os.path.join(entries, "com.brindlecote.Hexlore.desktop")) as f:
            launcher_entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(harness.window_class(win)[0], viewer_entry["StartupWMClass"])
        self.assertEqual(viewer_entry["Icon"], launcher_entry["Icon"])
        self.assertEqual(viewer_entry["NoDisplay"], "true")
        harness.screenshot(win, "viewer-title-bar-icon")
        self.close_viewer(viewer, win)

if __name__ == "__main__":
    unittest.main()
