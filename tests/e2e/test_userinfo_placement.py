"""Where the real User Information form opens, under a real window manager:
centred on the screen whichever way it was opened."""

import unittest

import harness
import userinfo_support as ui
from harness import HexloreTestCase, MAIN_TITLE

# Openbox's frame around the form here (left, right, top, bottom), in pixels.
FRAME = (1, 1, 20, 1)
# The form's outer rectangle centred on the test X server's 1280 x 1024 screen
# at 96 DPI: 590 x 433 client pixels and the frame make 592 x 454, so
# (19200 - 8880) / 2 = 5160 twips = 344 and (15360 - 6810) / 2 = 4275 twips = 285.
CENTRED_OUTER = (344, 285, 592, 454)


class FormPlacementTest(HexloreTestCase):

    def setUp(self):
        super().setUp()
        self.start_window_manager()

    def outer(self, form):
        """The form's outer rectangle (frame included), in pixels."""
        x, y, width, height = harness.window_geometry(form)
        left, right, top, bottom = harness.frame_extents(form)
        return (x - left, y - top, width + left + right, height + top + bottom)

    def assert_centred(self, form):
        # The frame is drawn (and its extents known) shortly after mapping.
        harness.wait_until(lambda: any(harness.frame_extents(form)),
                           message="the window manager's frame")
        self.assertEqual(harness.frame_extents(form), FRAME)
        try:
            # The form settles once the window manager has told its frame.
            harness.wait_until(lambda: self.outer(form) == CENTRED_OUTER, 10, 0.1,
                               "the form to be centred")
        except AssertionError:
            self.fail("outer %s, centred at %s" % (self.outer(form), CENTRED_OUTER))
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
