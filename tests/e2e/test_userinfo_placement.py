"""Where the real User Information form opens, under a real window manager:
centred on the screen whichever way it was opened."""

import unittest

import harness
import userinfo_support as ui
from harness import HexloreTestCase, MAIN_TITLE

# The screen of the test X server (tests/common/with-x-server.sh), in pixels.
SCREEN = (1280, 1024)


def centred_offset(screen_pixels, form_pixels):
    """The form's outer left (or top) edge in pixels, centred as designed:
    in twips, the difference rounded half to even, halved towards zero."""
    difference = round(float(screen_pixels * 15 - form_pixels * 15))
    return int(difference / 2) / 15


class FormPlacementTest(HexloreTestCase):

    def setUp(self):
        super().setUp()
        self.start_window_manager()

    def outer_and_centre(self, form):
        """(outer rectangle, centred top-left) of the form, in pixels."""
        x, y, width, height = harness.window_geometry(form)
        left, right, top, bottom = harness.frame_extents(form)
        outer = (x - left, y - top, width + left + right, height + top + bottom)
        return outer, (centred_offset(SCREEN[0], outer[2]), centred_offset(SCREEN[1], outer[3]))

    def assert_centred(self, form):
        # The frame is drawn (and its extents known) shortly after mapping.
        harness.wait_until(lambda: any(harness.frame_extents(form)),
                           message="the window manager's frame")

        def centred():
            outer, centre = self.outer_and_centre(form)
            # Within a pixel: twips and pixels round differently at the half.
            return abs(outer[0] - centre[0]) <= 1 and abs(outer[1] - centre[1]) <= 1

        try:
            # The form settles once the window manager has told its frame.
            harness.wait_until(centred, 10, 0.1, "the form to be centred")
        except AssertionError:
            outer, centre = self.outer_and_centre(form)
            self.fail("outer %s, centred at %s" % (outer, centre))
        self.assertEqual(tuple(harness.window_geometry(form)[2:]), ui.FORM_SIZE)
        self.assert_fixed_dialog_frame(form)

    def test_form_opens_centred(self):
        for how in ("started with /USER", "asked for at start-up", "User Information Form"):
            with self.subTest(how):
                self.set_publisher("UserInfo", "Sent", "0" if how == "asked for at start-up"
                                   else "1")
                if how == "started with /USER":
                    process = self.start("/USER")
                elif how == "asked for at start-up":
                    process = self.start()
                    box = ui.wait_message(process, ui.WANTED_TITLE)
                    harness.press(box, "Return")
                else:
                    process, win = self.start_main()
                    self.show_tab(win, 1)
                    self.click_main(win, "User Information Form")
                form = ui.wait_form(process)
                self.assert_centred(form)
                harness.screenshot(form, "user-information-form-centred-" +
                                   how.lower().replace(" ", "-").replace("/", ""))
                process.kill()


class FirstRunCloseBoxTest(HexloreTestCase):

    def test_x_first_run_form_closed_by_its_close_box_lets_the_main_window_appear(self):
        self.start_window_manager()
        process = self.start("/X")
        box = ui.wait_message(process, ui.WANTED_TITLE)
        harness.press(box, "Return")
        ui.wait_closed(box, process)
        form = ui.wait_form(process)
        self.assertEqual(harness.search_windows("^" + MAIN_TITLE + "$", pid=process.pid), [])
        # The close box is not Done: only Done ends a run started with an argument.
        self.close_with_window_manager(form)
        main = self.wait_window(MAIN_TITLE, process)
        self.assertTrue(harness.is_viewable(main))
        self.assertTrue(process.running())
        self.assertNotIn(form, harness.search_windows(pid=process.pid))
        # Closing the form is not sending it.
        self.assertIsNone(self.publisher_settings().get("UserInfo", {}).get("Sent"))


if __name__ == "__main__":
    unittest.main()
