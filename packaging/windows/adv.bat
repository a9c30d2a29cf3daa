@echo off
rem Panelcast's Convert button runs this file with cmd in the work folder
rem (Documents\Panelcast) once the package is in adv. This one packs adv
rem into adv.zip with Windows' own tar; change it to what your device's
rem transfer needs.
tar -a -c -f adv.zip adv
