-- SPDX-License-Identifier: MIT
-- The installer's user interface, which wixl cannot author: make-packages.cmake
-- runs each line that is no comment as one query of msibuild. Run with a user
-- interface (a double-click, msiexec without /q), the installer shows a dialog
-- while it installs or removes the programs, with a progress bar, and one that
-- says it has finished, or that it has failed and changed nothing; /qb and /qn
-- show none of these. The texts name the product, its version and its folder
-- from the installer's properties.
CREATE TABLE `TextStyle` (`TextStyle` CHAR(72) NOT NULL, `FaceName` CHAR(32) NOT NULL, `Size` SHORT NOT NULL, `Color` LONG, `StyleBits` SHORT PRIMARY KEY `TextStyle`)
CREATE TABLE `Dialog` (`Dialog` CHAR(72) NOT NULL, `HCentering` SHORT NOT NULL, `VCentering` SHORT NOT NULL, `Width` SHORT NOT NULL, `Height` SHORT NOT NULL, `Attributes` LONG, `Title` CHAR(128) LOCALIZABLE, `Control_First` CHAR(50) NOT NULL, `Control_Default` CHAR(50), `Control_Cancel` CHAR(50) PRIMARY KEY `Dialog`)
CREATE TABLE `Control` (`Dialog_` CHAR(72) NOT NULL, `Control` CHAR(50) NOT NULL, `Type` CHAR(20) NOT NULL, `X` SHORT NOT NULL, `Y` SHORT NOT NULL, `Width` SHORT NOT NULL, `Height` SHORT NOT NULL, `Attributes` LONG, `Property` CHAR(72), `Text` LONGCHAR LOCALIZABLE, `Control_Next` CHAR(50), `Help` CHAR(50) LOCALIZABLE PRIMARY KEY `Dialog_`, `Control`)
CREATE TABLE `ControlEvent` (`Dialog_` CHAR(72) NOT NULL, `Control_` CHAR(50) NOT NULL, `Event` CHAR(50) NOT NULL, `Argument` CHAR(255) NOT NULL, `Condition` CHAR(255), `Ordering` SHORT PRIMARY KEY `Dialog_`, `Control_`, `Event`, `Argument`, `Condition`)
CREATE TABLE `ControlCondition` (`Dialog_` CHAR(72) NOT NULL, `Control_` CHAR(50) NOT NULL, `Action` CHAR(50) NOT NULL, `Condition` CHAR(255) NOT NULL PRIMARY KEY `Dialog_`, `Control_`, `Action`, `Condition`)
CREATE TABLE `EventMapping` (`Dialog_` CHAR(72) NOT NULL, `Control_` CHAR(50) NOT NULL, `Event` CHAR(50) NOT NULL, `Attribute` CHAR(50) NOT NULL PRIMARY KEY `Dialog_`, `Control_`, `Event`)
-- Every text in Windows' dialog font, 8 points.
INSERT INTO `TextStyle` (`TextStyle`, `FaceName`, `Size`, `Color`, `StyleBits`) VALUES ('Normal', 'Tahoma', 8, 0, 0)
INSERT INTO `Property` (`Property`, `Value`) VALUES ('DefaultUIFont', 'Normal')
-- While the installation runs (modeless, attributes: visible, minimizable): what it does, and
-- a progress bar that follows it; one text or the other, as it installs or removes.
INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`) VALUES ('ProgressDlg', 50, 50, 300, 90, 5, '[ProductName] [ProductVersion] Setup', 'Progress')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('ProgressDlg', 'Installing', 'Text', 15, 15, 270, 24, 3, 'Installing [ProductName] [ProductVersion] into [INSTALLDIR]...')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('ProgressDlg', 'Removing', 'Text', 15, 15, 270, 24, 2, 'Removing [ProductName] [ProductVersion]...')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('ProgressDlg', 'Progress', 'ProgressBar', 15, 50, 270, 12, 65537, 'Progress')
INSERT INTO `EventMapping` (`Dialog_`, `Control_`, `Event`, `Attribute`) VALUES ('ProgressDlg', 'Progress', 'SetProgress', 'Progress')
INSERT INTO `ControlCondition` (`Dialog_`, `Control_`, `Action`, `Condition`) VALUES ('ProgressDlg', 'Installing', 'Hide', 'REMOVE="ALL"')
INSERT INTO `ControlCondition` (`Dialog_`, `Control_`, `Action`, `Condition`) VALUES ('ProgressDlg', 'Removing', 'Show', 'REMOVE="ALL"')
-- At the end (modal): what was done, and Finish.
INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`, `Control_Default`, `Control_Cancel`) VALUES ('ExitDialog', 50, 50, 300, 90, 7, '[ProductName] [ProductVersion] Setup: finished', 'Finish', 'Finish', 'Finish')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('ExitDialog', 'Installed', 'Text', 15, 15, 270, 36, 3, '[ProductName] [ProductVersion] is installed in [INSTALLDIR]. Consoles opened from now on find the programs by their names.')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('ExitDialog', 'Removed', 'Text', 15, 15, 270, 36, 2, '[ProductName] [ProductVersion] is removed.')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('ExitDialog', 'Finish', 'PushButton', 230, 62, 56, 17, 3, 'Finish')
INSERT INTO `ControlEvent` (`Dialog_`, `Control_`, `Event`, `Argument`, `Condition`, `Ordering`) VALUES ('ExitDialog', 'Finish', 'EndDialog', 'Return', '1', 1)
INSERT INTO `ControlCondition` (`Dialog_`, `Control_`, `Action`, `Condition`) VALUES ('ExitDialog', 'Installed', 'Hide', 'REMOVE="ALL"')
INSERT INTO `ControlCondition` (`Dialog_`, `Control_`, `Action`, `Condition`) VALUES ('ExitDialog', 'Removed', 'Show', 'REMOVE="ALL"')
-- After a failure (modal).
INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`, `Control_Default`, `Control_Cancel`) VALUES ('FatalError', 50, 50, 300, 90, 7, '[ProductName] [ProductVersion] Setup: failed', 'Finish', 'Finish', 'Finish')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('FatalError', 'Failed', 'Text', 15, 15, 270, 36, 3, 'The installer of [ProductName] [ProductVersion] ended before it had finished, and changed nothing.')
INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('FatalError', 'Finish', 'PushButton', 230, 62, 56, 17, 3, 'Finish')
INSERT INTO `ControlEvent` (`Dialog_`, `Control_`, `Event`, `Argument`, `Condition`, `Ordering`) VALUES ('FatalError', 'Finish', 'EndDialog', 'Exit', '1', 1)
-- The progress dialog before the installation proper (ExecuteAction, 1300); the others at
-- its end, successful (-1) or failed (-3).
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ProgressDlg', 1280)
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ExitDialog', -1)
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('FatalError', -3)
