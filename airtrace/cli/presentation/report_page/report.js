// The AP table of the report: search, filters by verdict, site tag and model, sort by any column
// (its heading again reverses), shown a page of rows at a time. Rows beyond the page carry the
// class "pg" and take no room on screen, so the browser lays out a few hundred rows however large
// the estate; printing ignores the page and shows every AP that needs action.
(function () {
  "use strict";
  var table = document.getElementById("ap-table");
  var search = document.getElementById("search");
  var shownCount = document.getElementById("shown-count");
  var more = document.getElementById("show-more");
  var all = document.getElementById("show-all");
  if (!table || !search || !shownCount || !more || !all) {
    return;
  }
  var body = table.tBodies[0];
  var headings = table.tHead.rows[0].cells;
  var page = Number(table.getAttribute("data-page")) || 200;
  var filters = Array.prototype.map.call(
    document.querySelectorAll("select[data-column]"),
    function (select) {
      return { select: select, column: Number(select.getAttribute("data-column")) };
    }
  );
  var numeric = Array.prototype.map.call(headings, function (heading) {
    return heading.hasAttribute("data-numeric");
  });
  var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  // One entry per AP in selection order; keys and search text are read from a row when first
  // needed, then kept.
  var items = Array.prototype.map.call(body.rows, function (row, position) {
    return { row: row, position: position, keys: [], text: null };
  });
  var order = items;
  var unordered = false; // the rows of the table are not all in `order`
  var limit = page;
  var shown = items.filter(function (item) {
    return !item.row.classList.contains("pg");
  });

  function key(item, column) {
    var value = item.keys[column];
    if (value === undefined) {
      var cell = item.row.cells[column];
      value = cell.hasAttribute("data-k") ? cell.getAttribute("data-k") : cell.textContent.trim();
      if (numeric[column] && value !== "") {
        value = Number(value);
      }
      item.keys[column] = value;
    }
    return value;
  }

  function text(item) {
    if (item.text === null) {
      item.text = Array.prototype.map
        .call(item.row.cells, function (cell) {
          return cell.textContent;
        })
        .join("\n")
        .toLowerCase();
    }
    return item.text;
  }

  function sortBy(column, descending) {
    var compare = numeric[column]
      ? function (a, b) {
          return a - b;
        }
      : collator.compare;
    order = items.slice().sort(function (p, q) {
      var a = key(p, column);
      var b = key(q, column);
      if (a === "" || b === "") {
        // Unknown values go last in either direction.
        if (a !== b) {
          return a === "" ? 1 : -1;
        }
      } else {
        var by = compare(a, b);
        if (by !== 0) {
          return descending ? -by : by;
        }
      }
      return p.position - q.position;
    });
    unordered = true;
    for (var i = 0; i < headings.length; i += 1) {
      var state = "none";
      if (i === column) {
        state = descending ? "descending" : "ascending";
      }
      headings[i].setAttribute("aria-sort", state);
    }
    render();
  }

  function matching() {
    var words = search.value.trim().toLowerCase();
    var wanted = filters
      .filter(function (filter) {
        return filter.select.value !== "";
      })
      .map(function (filter) {
        // Option values are "=" and the key, so that "all" ("") differs from an empty key.
        return { column: filter.column, key: filter.select.value.slice(1) };
      });
    return order.filter(function (item) {
      for (var i = 0; i < wanted.length; i += 1) {
        if (String(key(item, wanted[i].column)) !== wanted[i].key) {
          return false;
        }
      }
      return words === "" || text(item).indexOf(words) !== -1;
    });
  }

  function same(a, b) {
    if (a.length !== b.length) {
      return false;
    }
    for (var i = 0; i < a.length; i += 1) {
      if (a[i] !== b[i]) {
        return false;
      }
    }
    return true;
  }

  function render() {
    var matches = matching();
    var next = matches.slice(0, limit);
    if (!same(next, shown)) {
      // Only the rows shown move (to the top, in order); the hidden ones stay where they are
      // until a printout needs every row in order.
      shown.forEach(function (item) {
        item.row.classList.add("pg");
      });
      var rows = document.createDocumentFragment();
      next.forEach(function (item) {
        item.row.classList.remove("pg");
        rows.appendChild(item.row);
      });
      body.insertBefore(rows, body.firstChild);
      shown = next;
      unordered = true;
    }
    var said = matches.length + " of " + items.length + " APs";
    if (matches.length === items.length) {
      said = "All " + items.length + " APs";
    }
    if (next.length < matches.length) {
      said += ", the first " + next.length + " shown";
    } else {
      said += " shown";
    }
    shownCount.textContent = said;
    var rest = matches.length - next.length;
    more.hidden = rest <= 0;
    all.hidden = rest <= page;
    more.textContent = "Show " + Math.min(rest, page) + " more";
    all.textContent = "Show all " + matches.length;
  }

  function restart() {
    limit = page;
    render();
  }

  Array.prototype.forEach.call(headings, function (heading, column) {
    heading.querySelector("button").addEventListener("click", function () {
      sortBy(column, heading.getAttribute("aria-sort") === "ascending");
    });
  });
  filters.forEach(function (filter) {
    filter.select.addEventListener("change", restart);
  });
  search.addEventListener("input", restart);
  more.addEventListener("click", function () {
    limit += page;
    render();
  });
  all.addEventListener("click", function () {
    limit = items.length;
    render();
  });
  Array.prototype.forEach.call(document.querySelectorAll("button[data-filter]"), function (button) {
    button.addEventListener("click", function () {
      search.value = "";
      filters.forEach(function (filter) {
        var group = filter.select.id === "filter-group";
        filter.select.value = group ? button.getAttribute("data-filter") : "";
      });
      restart();
      table.closest("section").scrollIntoView();
    });
  });
  function putInOrder() {
    if (unordered) {
      var rows = document.createDocumentFragment();
      order.forEach(function (item) {
        rows.appendChild(item.row);
      });
      body.appendChild(rows);
      unordered = false;
    }
  }
  // A printout shows the rows that need action whatever the page, in the order chosen.
  window.addEventListener("beforeprint", putInOrder);
  window.matchMedia("print").addEventListener("change", function (media) {
    if (media.matches) {
      putInOrder();
    }
  });
  render();
})();
