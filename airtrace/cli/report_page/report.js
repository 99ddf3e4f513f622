// The AP table of the report: sort by any column (click its heading again to reverse), filter by
// recovery group. The page is complete without this script; it only reorders and hides rows.
(function () {
  "use strict";
  var table = document.getElementById("ap-table");
  var filter = document.getElementById("group-filter");
  var shown = document.getElementById("shown-count");
  if (!table || !filter || !shown) {
    return;
  }
  var body = table.tBodies[0];
  var headings = table.tHead.rows[0].cells;
  var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

  function key(row, column) {
    var cell = row.cells[column];
    var value = cell.hasAttribute("data-sort") ? cell.getAttribute("data-sort") : cell.textContent;
    return value.trim();
  }

  function order(a, b) {
    var x = Number(a);
    var y = Number(b);
    if (isFinite(x) && isFinite(y)) {
      return x - y;
    }
    return collator.compare(a, b);
  }

  function sortBy(column, descending) {
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (r, s) {
      var a = key(r, column);
      var b = key(s, column);
      if (a === "" || b === "") {
        // Unknown values go last in either direction.
        if (a !== b) {
          return a === "" ? 1 : -1;
        }
      } else {
        var by = order(a, b);
        if (by !== 0) {
          return descending ? -by : by;
        }
      }
      return Number(r.getAttribute("data-position")) - Number(s.getAttribute("data-position"));
    });
    rows.forEach(function (row) {
      body.appendChild(row);
    });
    for (var i = 0; i < headings.length; i += 1) {
      var state = "none";
      if (i === column) {
        state = descending ? "descending" : "ascending";
      }
      headings[i].setAttribute("aria-sort", state);
    }
  }

  function applyFilter() {
    var group = filter.value;
    var count = 0;
    Array.prototype.forEach.call(body.rows, function (row) {
      var hide = group !== "" && row.getAttribute("data-group") !== group;
      row.hidden = hide;
      count += hide ? 0 : 1;
    });
    shown.textContent = count + " of " + body.rows.length + " APs shown";
  }

  Array.prototype.forEach.call(headings, function (heading, column) {
    var button = heading.querySelector("button");
    if (button) {
      button.addEventListener("click", function () {
        sortBy(column, heading.getAttribute("aria-sort") === "ascending");
      });
    }
  });
  filter.addEventListener("change", applyFilter);
  filter.closest(".controls").hidden = false;
  applyFilter();
})();
