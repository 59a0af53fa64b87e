  // ---- dpi ----------------------------------------------------------------

  // Each class takes (a, b) or one object { a, b }.
  function pair(first, second, firstName, secondName) {
    if (first !== null && typeof first === 'object') {
      return [first[firstName], first[secondName]]
    }
    return [first, second]
  }

  class LogicalSize {
    constructor(width, height) {
      /** @type {'Logical'} */ this.type = 'Logical'
      // Declared for the type check; the line below sets them.
      /** @type {number} */ this.width
      /** @type {number} */ this.height
      ;[this.width, this.height] = pair(width, height, 'width', 'height')
    }

    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalSize {
    constructor(width, height) {
      /** @type {'Physical'} */ this.type = 'Physical'
      // Declared for the type check; the line below sets them.
      /** @type {number} */ this.width
      /** @type {number} */ this.height
      ;[this.width, this.height] = pair(width, height, 'width', 'height')
    }

    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  // A logical or physical size as a command argument: { Logical: {...} } or
  // { Physical: {...} }.
  class Size {
    /** @param {LogicalSize | PhysicalSize} size */
    constructor(size) {
      this.size = size
    }

    toLogical(scaleFactor) {
      return this.size instanceof LogicalSize ? this.size : this.size.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.size instanceof PhysicalSize ? this.size : this.size.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      // The key is the size's type, 'Logical' or 'Physical'.
      return /** @type {ReturnType<Casement.Size['toJSON']>} */ ({
        [this.size.type]: { width: this.size.width, height: this.size.height }
      })
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      /** @type {'Logical'} */ this.type = 'Logical'
      // Declared for the type check; the line below sets them.
      /** @type {number} */ this.x
      /** @type {number} */ this.y
      ;[this.x, this.y] = pair(x, y, 'x', 'y')
    }

    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalPosition {
    constructor(x, y) {
      /** @type {'Physical'} */ this.type = 'Physical'
      // Declared for the type check; the line below sets them.
      /** @type {number} */ this.x
      /** @type {number} */ this.y
      ;[this.x, this.y] = pair(x, y, 'x', 'y')
    }

    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class Position {
    /** @param {LogicalPosition | PhysicalPosition} position */
    constructor(position) {
      this.position = position
    }

    toLogical(scaleFactor) {
      return this.position instanceof LogicalPosition ? this.position : this.position.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.position instanceof PhysicalPosition ? this.position : this.position.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      // The key is the position's type, 'Logical' or 'Physical'.
      return /** @type {ReturnType<Casement.Position['toJSON']>} */ ({
        [this.position.type]: { x: this.position.x, y: this.position.y }
      })
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  const asSize = (size) => (size == null ? null : size instanceof Size ? size : new Size(size))
  const asPosition = (position) =>
    position == null ? null : position instanceof Position ? position : new Position(position)

