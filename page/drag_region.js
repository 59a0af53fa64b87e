// Turns a main-button press on an element marked as a drag region into a
// window drag (one click) or the maximise toggle (two clicks). Clickable
// elements inside a region keep their clicks unless they carry the mark.
const osName = __TEMPLATE_os_name__
const ATTRIBUTE = 'data-casement-drag-region'
const CLICKABLE_TAGS = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'])
const CLICKABLE_ROLES = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'])

function isClickable(element) {
  if (CLICKABLE_TAGS.has(element.tagName)) return true
  const editable = element.getAttribute('contenteditable')
  if (editable !== null && editable !== 'false') return true
  const tabindex = element.getAttribute('tabindex')
  if (tabindex !== null && tabindex !== '-1') return true
  const role = element.getAttribute('role')
  return role !== null && CLICKABLE_ROLES.has(role)
}

// Walks the event's path from the target outwards and decides whether the
// press starts a drag.
function pressIsOnDragRegion(event) {
  for (const element of event.composedPath()) {
    if (!(element instanceof HTMLElement)) continue
    const value = element.getAttribute(ATTRIBUTE)
    if (value === null) {
      if (isClickable(element)) return false
      continue
    }
    if (value === 'false') return false
    if (value === 'deep') return true
    if (value === '' || value === 'true') return element === event.target
    return false
  }
  return false
}

if (osName !== 'macos') {
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !pressIsOnDragRegion(event)) return
    event.preventDefault()
    event.stopImmediatePropagation()
    const command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging'
    window.__WIRE_bridge_object__.invoke(command)
  })
} else {
  // On macOS the window maximises when a double click is released without
  // the pointer having moved.
  let pressed = null
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !pressIsOnDragRegion(event)) return
    event.preventDefault()
    event.stopImmediatePropagation()
    if (event.detail === 1) {
      window.__WIRE_bridge_object__.invoke('plugin:window|start_dragging')
    } else {
      pressed = { x: event.clientX, y: event.clientY }
    }
  })
  document.addEventListener('mouseup', (event) => {
    if (pressed && event.button === 0 && event.detail === 2 && event.clientX === pressed.x && event.clientY === pressed.y) {
      window.__WIRE_bridge_object__.invoke('plugin:window|internal_toggle_maximize')
    }
    pressed = null
  })
}
