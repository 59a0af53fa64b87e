// Locks the base object prototype, so page scripts cannot add or replace
// members that every object inherits. Installed only when the application's
// configuration asks for it.
;Object.freeze(Object.prototype)
