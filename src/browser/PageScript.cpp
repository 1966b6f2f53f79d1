/*
 * Holds an ES5 library that is evaluated in the page as one expression and yields an object of
 * operations. Those operations find elements, read and set values, click, measure positions and
 * report focus and readiness. Masks use "*" for any run, "?" for any one character and "[a-z]" or
 * "[!a-z]" for sets, compared without regard to case. A malformed set, one that is unclosed, empty
 * or has a dangling range, compiles to null and matches nothing. Call builds expression text that
 * invokes one operation. OnElement builds function text whose `this` is an element.
 */
#include "browser/PageScript.h"

namespace qv {

namespace {

// Kept in ES5 so that it runs in old engines of embedded browsers too.
const char kLibrary[] = R"JS((function () {
  'use strict';
  function up(c) { var u = c.toUpperCase(); return u.length === 1 ? u : c; }
  function compile(mask) {
    var items = [], n = mask.length;
    for (var i = 0; i < n; ++i) {
      var c = mask.charAt(i);
      if (c === '*') {
        if (items.length && items[items.length - 1].k === 2) continue;
        items.push({k: 2});
      } else if (c === '?') {
        items.push({k: 1});
      } else if (c === '[') {
        var item = {k: 3, neg: false, r: []};
        ++i;
        if (i < n && mask.charAt(i) === '!') { item.neg = true; ++i; }
        var closed = false;
        while (i < n) {
          var lo = mask.charAt(i);
          if (lo === ']') { closed = true; break; }
          if (i + 1 < n && mask.charAt(i + 1) === '-') {
            if (i + 2 >= n || mask.charAt(i + 2) === ']') return null;
            var a = up(lo), b = up(mask.charAt(i + 2));
            if (b < a) { var t = a; a = b; b = t; }
            item.r.push([a, b]);
            i += 3;
          } else {
            var u = up(lo);
            item.r.push([u, u]);
            ++i;
          }
        }
        if (!closed || !item.r.length) return null;
        items.push(item);
      } else {
        items.push({k: 0, c: up(c)});
      }
    }
    return items;
  }
  function one(item, u) {
    if (item.k === 0) return u === item.c;
    if (item.k !== 3) return true;
    var inSet = false;
    for (var j = 0; j < item.r.length; ++j) {
      if (u >= item.r[j][0] && u <= item.r[j][1]) { inSet = true; break; }
    }
    return inSet !== item.neg;
  }
  var compiled = {};
  function maskOf(mask) {
    if (!Object.prototype.hasOwnProperty.call(compiled, mask)) compiled[mask] = compile(mask);
    return compiled[mask];
  }
  function anything(mask) {
    var items = maskOf(mask);
    return items !== null && items.length === 1 && items[0].k === 2;
  }
  function matches(text, mask) {
    var items = maskOf(mask);
    if (items === null) return false;
    var m = items.length, n = text.length, p = 0, t = 0, star = -1, starText = 0;
    while (t < n) {
      if (p < m && items[p].k === 2) { star = p++; starText = t; }
      else if (p < m && one(items[p], up(text.charAt(t)))) { ++p; ++t; }
      else if (star >= 0) { p = star + 1; t = ++starText; }
      else return false;
    }
    while (p < m && items[p].k === 2) ++p;
    return p === m;
  }
  // "*" takes any text without reading it: inner HTML is costly on big pages.
  function textPasses(read, mask) { return anything(mask) || matches(read(), mask); }
  function attrPasses(el, name, mask, loose) {
    var v = el.getAttribute(name);
    if (v === null) return mask === '' || (loose && anything(mask));
    return anything(mask) || matches(v, mask);
  }
  function passes(el, q, isA) {
    if (!textPasses(function () { return el.id || ''; }, q.id)) return false;
    if (!attrPasses(el, 'type', q.type, q.loose)) return false;
    if (!attrPasses(el, 'name', q.name, q.loose)) return false;
    var inner = function () { return el.innerHTML; };
    if (isA && !textPasses(inner, q.link)) return false;
    return textPasses(inner, q.inner);
  }
  function search(doc, q, required, out) {
    var els = doc.getElementsByTagName(q.tag), counter = 0, isA = q.tag.toUpperCase() === 'A';
    for (var i = 0; i < els.length; ++i) {
      var el = els[i];
      if (!passes(el, q, isA)) continue;
      ++counter;
      if (required && el !== required) continue;
      if (q.number !== -1 && q.number !== counter) continue;
      return {el: el, n: counter};
    }
    // The ordinal counts within one document: every frame starts again from 0.
    var frames = doc.querySelectorAll('frame, iframe');
    for (var f = 0; f < frames.length; ++f) {
      var d = null;
      try { d = frames[f].contentDocument; } catch (e) { d = null; }
      if (d) {
        var r = search(d, q, required, out);
        if (r) return r;
      } else {
        out.remote = true;
      }
    }
    return null;
  }
  function find(q, required) {
    var out = {remote: false};
    if (q.exact) {
      var byId = document.getElementById(q.id);
      return {hit: byId ? {el: byId, n: 1} : null, remote: false};
    }
    var hit = search(document, q, required || null, out);
    return {hit: hit, remote: out.remote};
  }
  function ready(doc) { return doc.readyState === 'complete'; }
  // The focused element, descending into frames that have loaded. A frame whose document we
  // cannot reach (another origin) is returned itself, marked so that the caller can go on in it.
  function focused() {
    if (!ready(document)) return {el: null, remote: false};
    var el = document.activeElement;
    while (el && (el.tagName === 'FRAME' || el.tagName === 'IFRAME')) {
      var d = null;
      try { d = el.contentDocument; } catch (e) { d = null; }
      if (!d) return {el: el, remote: true};
      if (!ready(d) || !d.activeElement) break;
      el = d.activeElement;
    }
    return {el: el, remote: false};
  }
  function fire(el, name) {
    var view = el.ownerDocument.defaultView || window;
    el.dispatchEvent(new view.Event(name, {bubbles: true}));
  }
  function setValue(el, v, blur) {
    var tag = (el.tagName || '').toUpperCase();
    var type = el.getAttribute('type');
    type = type === null ? null : type.toUpperCase();
    if (el.focus) el.focus();
    var changed = false;
    if (tag === 'SELECT') {
      var want = v.toUpperCase(), match = -1;
      for (var i = 0; i < el.options.length; ++i) {
        if (el.options[i].text.toUpperCase() === want) { match = i; break; }
      }
      if (match < 0) return 'nomatch';
      if (el.selectedIndex !== match) { el.selectedIndex = match; changed = true; }
    } else if (tag === 'INPUT' && type === 'CHECKBOX') {
      if (el.checked !== (v !== '')) el.click();
    } else {
      var has = 'value' in el;
      var current = has ? el.value : el.getAttribute('value');
      if ((current !== null && current !== v) || (current === null && v !== '')) {
        // The prototype's setter, not the element's own: frameworks that wrap the property
        // then see the change as the user's.
        var setter = null;
        for (var p = Object.getPrototypeOf(el); p && !setter; p = Object.getPrototypeOf(p)) {
          var d = Object.getOwnPropertyDescriptor(p, 'value');
          if (d && d.set) setter = d.set;
        }
        if (has && setter) setter.call(el, v);
        else if (has) el.value = v;
        else el.setAttribute('value', v);
        changed = true;
      }
    }
    if (changed) { fire(el, 'input'); fire(el, 'change'); }
    if (blur && el.blur) el.blur();
    return 'ok';
  }
  function click(el) {
    if (el.focus) el.focus();
    el.click();
    return 'ok';
  }
  // The element's centre in the coordinates of the page that holds it (frames of the same
  // origin added up), after scrolling it into view.
  function box(el) {
    if (el.focus) el.focus();
    if (el.scrollIntoView) el.scrollIntoView({block: 'center', inline: 'center'});
    var r = el.getBoundingClientRect(), x = r.left + r.width / 2, y = r.top + r.height / 2;
    var view = el.ownerDocument.defaultView;
    while (view && view.frameElement) {
      var fr = view.frameElement.getBoundingClientRect();
      x += fr.left + view.frameElement.clientLeft;
      y += fr.top + view.frameElement.clientTop;
      view = view.parent;
    }
    return {x: x, y: y};
  }
  function read(f) { try { var v = f(); return v === null || v === undefined ? '' : String(v); } catch (e) { return null; } }
  function details(el) {
    var tag = read(function () { return el.tagName; });
    return {
      tag: tag,
      id: read(function () { return el.id; }),
      name: read(function () { return el.getAttribute('name'); }),
      type: read(function () { return el.getAttribute('type'); }),
      link: (tag || '').toUpperCase() === 'A' ? read(function () { return el.innerHTML; }) : ''
    };
  }
  function act(el, a) {
    if (a.kind === 'click') return click(el);
    if (a.kind === 'set') return setValue(el, a.value, a.blur);
    if (a.kind === 'box') return box(el);
    if (a.kind === 'id') return el.id || '';
    return null;
  }
  return {
    matches: matches,
    // Finds the query's element and acts on it, all in one call.
    findAct: function (q, a) {
      var f = find(q, null);
      if (!f.hit) return {found: false, remote: f.remote};
      return {found: true, n: f.hit.n, r: act(f.hit.el, a)};
    },
    // The same for the focused element.
    focusedAct: function (a) {
      var f = focused();
      if (!f.el || f.remote) return {found: false, remote: f.remote};
      return {found: true, n: 1, r: act(f.el, a)};
    },
    // The element itself (a handle for the caller), and its ordinal in find's answer.
    find: function (q, required) {
      var f = find(q, required);
      return f.hit ? [f.hit.el, f.hit.n] : [null, f.remote];
    },
    findRequired: function (required, q) {
      var f = find(q, required);
      return f.hit ? [f.hit.el, f.hit.n] : [null, f.remote];
    },
    focused: function () { var f = focused(); return [f.el, f.remote]; },
    act: act,
    details: details,
    state: function () { return document.readyState; },
    hasFocus: function () {
      return document.hasFocus() && document.visibilityState === 'visible';
    }
  };
})())JS";

} // namespace

// The library finds an element in one of two ways. An exact query uses getElementById. Otherwise
// it counts the elements of the tag that pass every mask, giving a 1-based ordinal, and returns
// the wanted one; -1 takes the first. It then goes into same-origin frames, where counting
// restarts. A frame it cannot read marks the answer "remote". For example, mask "a[0-9]*" passes
// "A7xyz", because "A" equals "a" once both are made upper case, "7" is in the set, and the star
// takes the rest.
const QString& PageScript::Library() {
    // Converted from UTF-8 once, on first use; a function-local static is initialised only once
    // even with several threads.
    static const QString library = QString::fromUtf8(kLibrary);
    return library;
}

// `arguments` is pasted in as JavaScript source unchanged, so the caller must pass ready literals,
// such as JSON text. The library is evaluated again in each expression, so its cache of compiled
// masks lasts only for that one evaluation. Example: Call("state", "") gives the library text
// followed by ".state()", whose value is the document's readyState.
QString PageScript::Call(const QString& operation, const QString& arguments) {
    return Library() + u'.' + operation + u'(' + arguments + u')';
}

// The text is a function expression meant to be run with an element as `this`, as the protocol's
// Runtime.callFunctionOn does. It puts `this` in front of the passed arguments and applies the
// named operation to them. So OnElement("act") called with one action object runs act(element,
// action). The library is evaluated again on every call of the function.
QString PageScript::OnElement(const QString& operation) {
    // Array.prototype.slice turns the arguments object into a real array so that concat can join
    // it to [this]; apply with null leaves the operation's own `this` unset.
    return QStringLiteral("function () { var lib = ") + Library() +
           QStringLiteral("; return lib.") + operation +
           QStringLiteral(".apply(null, [this].concat(Array.prototype.slice.call(arguments))); }");
}

} // namespace qv
