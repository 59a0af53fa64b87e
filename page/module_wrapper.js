// A command module's page script as installed: in a function scope of its
// own (script). These comment lines and the last line break are not part of
// the script.
(function () { __RAW_script__ })();
