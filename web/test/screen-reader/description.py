# SPDX-License-Identifier: MIT
# Prints the accessible description of each button named NAME in the
# application APPLICATION, as the accessibility bus gives it to a screen
# reader, one a line: description.py APPLICATION NAME.
import sys

import pyatspi

application_name, button_name = sys.argv[1:]


def buttons(accessible, depth=0):
    if accessible is None or depth > 40:
        return
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON and accessible.name == button_name:
        yield accessible
    for index in range(accessible.childCount):
        yield from buttons(accessible.getChildAtIndex(index), depth + 1)


desktop = pyatspi.Registry.getDesktop(0)
for index in range(desktop.childCount):
    application = desktop.getChildAtIndex(index)
    if application is not None and application.name == application_name:
        for button in buttons(application):
            print(button.description)
