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
      this.type = 'Logical'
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
      this.type = 'Physical'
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
      return { [this.size.type]: { width: this.size.width, height: this.size.height } }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = 'Logical'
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
      this.type = 'Physical'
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
      return { [this.position.type]: { x: this.position.x, y: this.position.y } }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  const asSize = (size) => (size == null ? null : size instanceof Size ? size : new Size(size))
  const asPosition = (position) =>
    position == null ? null : position instanceof Position ? position : new Position(position)

